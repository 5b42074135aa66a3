#pragma once
// The 3D runtime's asynchronous operation (level loads, resource loads, asset unloads,
// main-data reloads), with what this system adds to it: a Lua function handle called when
// the operation completes.
//
// An operation is reference counted: made with one reference (its maker's); the preload
// thread and the main thread both hold references, so the count changes only atomically,
// and the release that brings it to 0 destroys the operation. Everything else is main-thread
// only; in particular the completion, and every Lua call it makes, runs on the main thread.
#include <atomic>
#include <functional>

namespace rt {

class Object;

// How the completion reaches Lua: the system installs the reference registry's call and
// removal of a function handle; until then a handle is never called.
typedef int (*AsyncLuaCall)(int handle, int nargs);
typedef int (*AsyncLuaRemove)(int handle);
void SetAsyncOperationLuaHooks(AsyncLuaCall call, AsyncLuaRemove remove);

class AsyncOperation {
public:
    // The runtime's completion callback: called with the object it was set on (while that
    // still lives) and the user data; the clean-up gets the user data afterwards.
    typedef void (*CoroutineCallback)(Object* object, void* userData);
    typedef void (*CleanupCallback)(void* userData);
    // A completion function object, called with its user data.
    typedef std::function<void(void*)> CompletionFunction;

    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The release that brings the count to 0 destroys the operation.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    int GetPriority() const { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) { m_Priority.store(priority, std::memory_order_relaxed); }
    virtual const char* GetDebugName() const = 0;

    void SetCoroutineCallback(CoroutineCallback callback, Object* object, CleanupCallback cleanup, void* userData);
    // Swaps `function` in; the one held before is disposed of.
    void SetCompletionFunction(CompletionFunction function, void* userData);
    // Calls the clean-up with the user data when a callback is set, and clears the callback.
    void CleanupCoroutine();
    // The Lua function handle (0: none); the operation owns it until it completes.
    int GetLuaHandle() const { return m_LuaHandle; }
    void SetLuaHandle(int handle) { m_LuaHandle = handle; }

    // The completion, once the operation has finished (main thread):
    //   1. a Lua function handle: the function is called without arguments, then the handle
    //      is released (also when the call raised an error) and set to 0; nothing more;
    //   2. else a completion function object: called with its user data; nothing more;
    //   3. else a runtime callback: called when its object still lives, then the clean-up;
    //      the callback is cleared.
    void InvokeCoroutine();

    // Operations alive in the process (tests check that none leaks).
    static int GetLiveCount();

protected:
    AsyncOperation();
    // A handle that never got its completion is released here, so no function stays kept.
    virtual ~AsyncOperation();

private:
    std::atomic<int> m_RefCount{1};
    std::atomic<int> m_Priority{0};
    CoroutineCallback m_Callback = nullptr;
    int m_CallbackObjectID = 0;
    CleanupCallback m_Cleanup = nullptr;
    void* m_CallbackUserData = nullptr;
    CompletionFunction m_Function;
    void* m_FunctionUserData = nullptr;
    int m_LuaHandle = 0;
};

}  // namespace rt
