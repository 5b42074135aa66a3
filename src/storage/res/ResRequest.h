#pragma once
// One request of the resource service: a file read or a task, keyed by the hash of its path
// so that identical requests made while it is pending join it. Records are pooled by the
// service. Everything but `cancelled` and the result is touched on the main thread only;
// the loader thread reads type, path and task, writes the result, and reads `cancelled`,
// which the main thread may set while the loader holds the request.
#include <atomic>
#include <vector>

#include "storage/res/IResourceLoadListner.h"
#include "storage/res/ResLoadInfo.h"
#include "base/ZorvStackStringT.h"

class Task;

enum ResRequestType {
    kResRequestFile = 0,
    kResRequestTask = 4,
};

struct ResListenerRecord {
    unsigned callbackId;  // 0 once the listener was aborted (and freed)
    IResourceLoadListner* listener;
};

struct ResRequest {
    int type = kResRequestFile;
    // Kept whole however long: the hash that keys the request is of the whole path.
    ZorvStackStringT<char, 256> path;
    unsigned hash = 0;
    int priority = 0;  // load ring 0, 1 or 2
    bool flag = false;
    std::atomic<bool> cancelled{false};
    // Grows as needed: a request answers every listener that joins it.
    std::vector<ResListenerRecord> listeners;
    ResLoadInfo result;
    Task* task = nullptr;  // type 4: the task to run (also handed out as result.data)

    void reset() {
        type = kResRequestFile;
        path.clear();
        hash = 0;
        priority = 0;
        flag = false;
        cancelled.store(false, std::memory_order_relaxed);
        listeners.clear();
        result = ResLoadInfo();
        task = nullptr;
    }
};
