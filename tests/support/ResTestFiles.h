#pragma once
// Fixtures for the resource-service tests: a temporary folder with small files written by
// the test (from TestFiles), a wait for work finished by the service's threads, and a
// listener that records every call it gets.
#include <functional>
#include <string>
#include <vector>

#include "storage/res/IResourceLoadListner.h"
#include "support/TestFiles.h"

namespace restest {

using testfiles::TempDir;

// Polls `done` every millisecond until it is true or `timeoutMs` passed; returns `done`'s
// last value. For work on the service's threads, which a frame-stepped test waits for
// before it steps the frame.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);

// One call a RecordingListener got.
struct ListenerEvent {
    std::string name;  // the listener's name
    char kind;         // 'C' OperationCompleted, 'F' Free
    unsigned id;
    int status;
    std::string bytes;  // the data as text (file requests)
};

class RecordingListener : public IResourceLoadListner {
public:
    // `log` is shared by the listeners of one test so their order shows. With `takeData` the
    // listener takes the bytes over (and frees them when it is destroyed).
    RecordingListener(const std::string& name, std::vector<ListenerEvent>* log, bool takeData = false);
    ~RecordingListener() override;

    void OperationCompleted(unsigned requestId, ResLoadInfo& info) override;
    void Free() override;

    int completed = 0;
    int freed = 0;
    void* taken = nullptr;  // the bytes taken over, when takeData
    void* lastData = nullptr;
    // Called at the end of OperationCompleted (for listeners that act on the service).
    std::function<void(unsigned, ResLoadInfo&)> onCompleted;

private:
    std::string m_name;
    std::vector<ListenerEvent>* m_log;
    bool m_takeData;
};

}  // namespace restest
