#pragma once
// The result of one resource-service request as its listeners see it.
#include <cstddef>

struct ResLoadInfo {
    int type = 0;    // the request's ResRequestType
    int status = 2;  // 0 success; 1 failed task or a type the loader does not serve; 2 failed read
    // A file read's bytes (heap, release with free) or a task request's Task. A listener may
    // take the bytes over: it then sets data to null, and the service no longer frees them.
    void* data = nullptr;
    std::size_t size = 0;

    bool failed() const { return status != 0; }
};
