/*
 * Passes the bytes of a finished read to the script function, unless its handle is 0.
 */
#include "bindings/ui2d/ResourceLoadListner.h"

#include "bindings/common/ScriptHandle.h"

ResourceLoadListner::~ResourceLoadListner() { zvb::releaseHandle(m_handler); }

void ResourceLoadListner::OperationCompleted(unsigned requestId, ResLoadInfo& info) {
    (void)requestId;
    if (info.failed() || m_handler == 0) return;
    lua_State* L = zvb::scriptState();
    if (!L) return;
    // Null data gives an empty string, whatever size says.
    lua_pushlstring(L, static_cast<const char*>(info.data), info.data ? info.size : 0);
    zvb::callHandle(m_handler, 1);
}
