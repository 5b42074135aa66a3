#pragma once
// A listener of resource-service requests. For each request it joined it gets, on the main
// thread, OperationCompleted and then Free; a listener aborted with AbortAsyncLoad, or still
// waiting when the service stops, gets only Free. Free is the last call the service makes
// on it, so Free may delete the listener.
#include "storage/res/ResLoadInfo.h"

class IResourceLoadListner {
public:
    virtual void OperationCompleted(unsigned requestId, ResLoadInfo& info) = 0;
    virtual void Free() = 0;
    virtual ~IResourceLoadListner() {}
};
