/*
 * Handles an operation's lifetime and its completion. InvokeCoroutine runs one listener, trying
 * the Lua handle, then the function object, then the runtime callback. The Lua hooks are shared by
 * all operations and have to be installed before a handle completes or its operation dies, or it
 * is neither called nor released.
 */
#include "platform/runtime/app/AsyncOperation.h"

#include <utility>

#include "platform/runtime/core/Object.h"

namespace rt {

namespace {
AsyncLuaCall s_luaCall = nullptr;
AsyncLuaRemove s_luaRemove = nullptr;
std::atomic<int> s_liveCount{0};
}  // namespace

void SetAsyncOperationLuaHooks(AsyncLuaCall call, AsyncLuaRemove remove) {
    s_luaCall = call;
    s_luaRemove = remove;
}

AsyncOperation::AsyncOperation() { s_liveCount.fetch_add(1, std::memory_order_relaxed); }

AsyncOperation::~AsyncOperation() {
    if (m_LuaHandle != 0 && s_luaRemove) s_luaRemove(m_LuaHandle);
    s_liveCount.fetch_sub(1, std::memory_order_relaxed);
}

int AsyncOperation::GetLiveCount() { return s_liveCount.load(std::memory_order_relaxed); }

void AsyncOperation::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // Acquire-release order makes the other holders' writes visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* object, CleanupCallback cleanup,
                                          void* userData) {
    m_Callback = callback;
    m_CallbackObjectID = object ? object->GetInstanceID() : 0;
    m_Cleanup = cleanup;
    m_CallbackUserData = userData;
}

void AsyncOperation::SetCompletionFunction(CompletionFunction function, void* userData) {
    // Held in a local so that the old function's captures are destroyed only after the new
    // function and data are in place.
    CompletionFunction old = std::move(m_Function);
    m_Function = std::move(function);
    m_FunctionUserData = userData;
    // `old` goes here.
}

void AsyncOperation::CleanupCoroutine() {
    if (!m_Callback) return;
    if (m_Cleanup) m_Cleanup(m_CallbackUserData);
    m_Callback = nullptr;
}

void AsyncOperation::InvokeCoroutine() {
    if (m_LuaHandle != 0) {
        const int handle = m_LuaHandle;
        m_LuaHandle = 0;  // cleared first: the function may look at the operation
        if (s_luaCall) s_luaCall(handle, 0);
        if (s_luaRemove) s_luaRemove(handle);
        return;
    }
    if (m_Function) {
        m_Function(m_FunctionUserData);
        return;
    }
    if (m_Callback) {
        // The object is looked up by ID because it may have been destroyed since; that skips the
        // callback but not the clean-up.
        if (Object* object = Object::IDToPointer(m_CallbackObjectID)) m_Callback(object, m_CallbackUserData);
        CleanupCoroutine();
    }
}

}  // namespace rt
