#pragma once
// The listener that carries a file read of the resource service back to Lua: the bytes, as
// one Lua string, go to the function kept under its handle. It is freed (and the handle
// released, once) after the request, whether the read succeeded or not; a failed read calls
// nothing. Released after the Lua state is closed, it releases nothing. Main thread.
#include "storage/res/IResourceLoadListner.h"

class ResourceLoadListner : public IResourceLoadListner {
public:
    explicit ResourceLoadListner(int handler) : m_handler(handler) {}
    ~ResourceLoadListner() override;

    void OperationCompleted(unsigned requestId, ResLoadInfo& info) override;
    void Free() override { delete this; }

private:
    int m_handler;
};
