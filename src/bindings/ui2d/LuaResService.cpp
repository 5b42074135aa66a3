// "ui.ResService": the resource service for scripts. The class and getInstance come with the
// system's 2D classes; the methods below are hand-written and added afterwards.
//
// Work in the background is a task holding the script's function handle: its completion
// calls the function on the main thread, and the handle is released exactly once, also when
// the service stops before the task ran. Progress goes to the service's one progress
// listener; a completion takes that listener away only when it is still its own.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/HandWrittenBinding.h"
#include "bindings/common/ScriptHandle.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/ui2d/ResourceLoadListner.h"
#include "bindings/ui2d/Ui2dClasses.h"
#include "base/FileNameHash.h"
#include "host/android/FileUtilsAndroid.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/nodes/Node.h"
#include "script/registry/ToluaFix.h"
#include "storage/fileutils/UiFileUtils.h"
#include "storage/package/IPackage.h"
#include "storage/package/Package.h"
#include "storage/res/ResObjManager.h"
#include "storage/res/ResRequest.h"
#include "storage/res/ResService.h"
#include "storage/res/Task.h"
#include "storage/vfs/Vfs.h"
#include "ui2d/layer/UiLayerUpdate.h"

namespace zvb {

namespace {

// The one Lua type name used both for the hand-written members and for the object that getInstance
// pushes.
const char* const kType = LuaType<ResService>::name;

ResService* self(lua_State* L, const BindingInfo* info) {
    return handWrittenSelf<ResService>(L, info->type, info->binding);
}

// The completion call (status, 1, 1, code) and the progress call (2, done, total).
void completionCall(int handle, bool success, int code) {
    lua_State* L = scriptState();
    // Nothing is pushed before this test, so a missing state or a handle of 0 leaves the stack as
    // it was. Past it, the count given to callHandle has to match the pushes: a failed mount sends
    // 0, 1, 1, 1 and a successful one 1, 1, 1, 0.
    if (!L || handle == 0) return;
    lua_pushinteger(L, success ? 1 : 0);
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 1);
    lua_pushinteger(L, code);
    callHandle(handle, 4);
}

void progressCall(int handle, int64_t done, int64_t total) {
    lua_State* L = scriptState();
    if (!L || handle == 0) return;
    // One script function receives both kinds of call and tells them apart by the first value: 2
    // is progress, while a completion starts with 0 or 1.
    lua_pushinteger(L, 2);
    // The counts travel as lua_Number because lua_Integer may be narrower than 64 bits; a double
    // holds whole numbers exactly up to 2^53.
    lua_pushnumber(L, static_cast<lua_Number>(done));
    lua_pushnumber(L, static_cast<lua_Number>(total));
    callHandle(handle, 3);
}

// A background task of a script: its work on the task thread, its completion on the main
// thread. Whoever ends it (completion, or the service's Free without running) releases the
// handle and, when the progress listener is still this task's, removes it.
class ScriptTask : public Task {
public:
    // Takes over the handle: the destructor releases it, so the caller must not.
    ScriptTask(ResService* service, int handle) : m_service(service), m_handle(handle) {}
    ~ScriptTask() override {
        // The listener's user value is this object, so it has to be removed before the object
        // goes; a later progress report would otherwise reach a deleted task.
        if (m_service) m_service->RemoveUpdateProgressListner(this);
        releaseHandle(m_handle);
    }
    // Keeps the result of Work in m_success, because Finish takes no argument and needs it later
    // on the main thread.
    bool Do() override {
        m_success = Work();
        return m_success;
    }
    void Finish() override {
        // The listener goes first, so no progress call for this task follows its completion. If
        // the script's function starts new work with a listener of its own, the second removal in
        // the destructor leaves that one in place.
        if (m_service) m_service->RemoveUpdateProgressListner(this);
        Complete(m_success);
    }

    static void Progress(int64_t done, int64_t total, void* user) {
        progressCall(static_cast<ScriptTask*>(user)->m_handle, done, total);
    }

protected:
    // Runs on the task thread, so an implementation must not touch the Lua state; whatever
    // Complete needs is stored in members.
    virtual bool Work() = 0;
    // Runs on the main thread while the handle is still held, so an implementation calls the
    // function but does not release it.
    virtual void Complete(bool success) = 0;

    ResService* m_service;
    int m_handle;
    bool m_success = false;
};

// Mounts into the 3D table in the background. Path and key are copied into the task because the
// binding's own strings are gone by the time Work runs.
class MountTask : public ScriptTask {
public:
    MountTask(ResService* service, int handle, const std::string& path, const std::string& key, bool readOnly)
        : ScriptTask(service, handle), m_path(path), m_key(key), m_readOnly(readOnly) {}

private:
    // The fifth argument is atBack in addZVNVFSDir; the background mount fixes it at false.
    bool Work() override { return vfsMount(&vfsTable3D, m_path.c_str(), m_readOnly, m_key.c_str(), false, false) != 0; }
    void Complete(bool success) override { completionCall(m_handle, success, success ? 0 : 1); }

    std::string m_path, m_key;
    bool m_readOnly;
};

// The progress reports of unzip and copy carry no user of their own: the service is reached
// through its shared instance, which lives as long as its task thread.
bool reportToService(int64_t done, int64_t total, void*) {
    // The service may be gone by now, and then the report is dropped.
    if (ResService* service = ResService::peekInstance()) service->NotifyUpdateProgressInfo(done, total);
    return true;
}

// The unzip result itself decides the outcome: 0 is success, and another value goes to the script
// as the fourth argument. A result of 3, for example, calls the function with 0, 1, 1, 3.
class UnzipTask : public ScriptTask {
public:
    UnzipTask(ResService* service, int handle, const std::string& zip, const std::string& target)
        : ScriptTask(service, handle), m_zip(zip), m_target(target) {}

private:
    bool Work() override {
        m_code = UiFileUtils::unzip(m_zip.c_str(), m_target.c_str(), reportToService);
        return m_code == 0;
    }
    void Complete(bool success) override { completionCall(m_handle, success, m_code); }

    std::string m_zip, m_target;
    int m_code = 0;
};

// Follows the same pattern as UnzipTask, with m_code set by Work on the task thread and read by
// Complete afterwards.
class CopyTask : public ScriptTask {
public:
    CopyTask(ResService* service, int handle, const std::string& name, const std::string& target)
        : ScriptTask(service, handle), m_name(name), m_target(target) {}

private:
    bool Work() override {
        m_code = FileUtilsAndroid::copyApkToDisk(m_name, m_target, reportToService);
        return m_code == 0;
    }
    void Complete(bool success) override { completionCall(m_handle, success, m_code); }

    std::string m_name, m_target;
    int m_code = 0;
};

// Owns the opened patch package from construction on. Complete closes it after a run, and the
// destructor closes it when the task is freed without completing.
class PatchTask : public ScriptTask {
public:
    PatchTask(ResService* service, int handle, zp::IPackage* patch)
        : ScriptTask(service, handle), m_patch(patch) {}
    ~PatchTask() override {
        if (m_patch) zp::closePackage(m_patch);
    }

private:
    bool Work() override {
        // The patch is merged into the first package of the 2D table; with no package there, the
        // task fails without attempting a merge.
        zp::Package* target = vfsFirstPackage(&vfsTable2D);
        return target && target->mergePackage(m_patch, nullptr, nullptr, false);
    }
    void Complete(bool success) override {
        // The package is closed before the script's function runs, so that function no longer
        // finds it held open by this task. Clearing the pointer keeps the destructor from closing
        // it a second time.
        zp::closePackage(m_patch);
        m_patch = nullptr;
        completionCall(m_handle, success, success ? 0 : 1);
    }

    zp::IPackage* m_patch;
};

// ---- arguments ---------------------------------------------------------------------------

bool text(lua_State* L, int lo, std::string* out, const char* binding) {
    return luaval_to_std_string(L, lo, out, binding);
}
bool boolean(lua_State* L, int lo, bool* out, const char* binding) { return luaval_to_boolean_or_nil(L, lo, out, binding); }
bool integer(lua_State* L, int lo, int* out, const char* binding) { return luaval_to_int32(L, lo, out, binding); }

// Record fields hold at most 255 bytes of a path; a longer path is refused, not cut (a cut
// path would name another file).
bool fitsRecord(const std::string& path, const char* method) {
    // The length is counted in bytes, not characters, and a path of exactly the limit still
    // passes.
    if (path.size() <= UiFileUtils::kMaxPathLength) return true;
    e2d::log("%s: the path %s is longer than %u bytes", method, path.c_str(), unsigned(UiFileUtils::kMaxPathLength));
    return false;
}

// Keys are cut to the 63 bytes a record's key holds.
constexpr std::size_t kRecordKeyLength = 63;
// A key of 70 bytes comes back as its first 63, a shorter one unchanged. Only the background mount
// goes through here; the direct mounts pass their key on whole.
std::string recordKey(const std::string& key) {
    return key.size() > kRecordKeyLength ? key.substr(0, kRecordKeyLength) : key;
}

// ---- methods ---------------------------------------------------------------------------

int addZVNVFSDir(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    self(L, info);
    // The receiver sits at index 1, so it is left out of the count and script argument n is found
    // at index n + 1.
    const int argc = lua_gettop(L) - 1;
    std::string path, key;
    bool readOnly = false, atBack = false;
    // Optional arguments are read only when the count says they are there; otherwise the key stays
    // empty and atBack false. Wrong arguments return no value at all, which a script can tell from
    // the false of a failed mount.
    if (argc < 2 || argc > 4 || !text(L, 2, &path, binding) || !boolean(L, 3, &readOnly, binding) ||
        (argc >= 3 && !text(L, 4, &key, binding)) || (argc >= 4 && !boolean(L, 5, &atBack, binding))) {
        logWrongArgs(info->method, argc, 2);
        return 0;
    }
    if (path.empty()) return 0;
    // The mount happens within this call, so the script waits for it; asynAddZVNVFSDir is the form
    // that returns first.
    const int result = vfsMount(&vfsTable3D, path.c_str(), readOnly, key.c_str(), atBack, false);
    e2d::log("%s, %d", path.c_str(), result);
    lua_pushboolean(L, result != 0);
    return 1;
}

int addUiVFSDir(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    self(L, info);
    const int argc = lua_gettop(L) - 1;
    std::string path, key;
    bool readOnly = false;
    if (argc < 2 || argc > 3 || !text(L, 2, &path, binding) || !boolean(L, 3, &readOnly, binding) ||
        (argc >= 3 && !text(L, 4, &key, binding))) {
        logWrongArgs(info->method, argc, 2);
        return 0;
    }
    if (path.empty()) return 0;
    // Goes to the 2D table, and always with atBack false, since this method has no argument for
    // it.
    lua_pushboolean(L, vfsMount(&vfsTable2D, path.c_str(), readOnly, key.c_str(), false, false) != 0);
    return 1;
}

int asynAddZVNVFSDir(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    ResService* service = self(L, info);
    const int argc = lua_gettop(L) - 1;
    std::string path, key;
    bool readOnly = false;
    // The function comes before the key here, so the key is at index 5 and not at 4 as in the
    // direct mounts. An empty path is logged as a wrong call, where the direct mounts return
    // quietly.
    if (argc < 3 || argc > 4 || !text(L, 2, &path, binding) || !boolean(L, 3, &readOnly, binding) ||
        !lua_isfunction(L, 4) || (argc >= 4 && !text(L, 5, &key, binding)) || path.empty() ||
        !fitsRecord(path, "asynAddZVNVFSDir")) {
        logWrongArgs(info->method, argc, 2);
        return 0;
    }
    // The function is referenced only after every check has passed, so no early return leaves a
    // handle behind. The true returned below means that the mount was queued, not that it
    // succeeded.
    const int handle = toluafix_ref_function(L, 4, 0);
    service->DoAsyncTask(new MountTask(service, handle, path, recordKey(key), readOnly));
    lua_pushboolean(L, 1);
    return 1;
}

// loadFileAsync and readFileAsync.
int loadFileAsync(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    ResService* service = self(L, info);
    const int argc = lua_gettop(L) - 1;
    // Arguments beyond the second are ignored. Too few are only logged, while a wrong type goes
    // through the binding's error helpers.
    if (argc < 2) {
        logWrongArgs("loadFileAsync", argc, 2);  // readFileAsync is this binding too
        return 0;
    }
    tolua_Error err;
    if (!tolua_isstring(L, 2, 0, &err)) return bindingTypeError(L, binding, &err);
    if (!lua_isfunction(L, 3)) return handWrittenArgError(L, binding, 3, "function");
    std::string path;
    text(L, 2, &path, binding);
    // Taken after both type checks, then passed to the listener that goes with the request. The
    // number returned identifies the request and says nothing of its outcome.
    const int handle = toluafix_ref_function(L, 3, 0);
    const unsigned id = service->RequestAsyncLoad(path.c_str(), hashFileName(path.c_str()),
                                                  new ResourceLoadListner(handle), 0, false, kResRequestFile, nullptr);
    lua_pushnumber(L, id);
    return 1;
}

// The user value is the handle itself packed into a pointer, not an address: it must not be
// dereferenced, and there is nothing to free.
void downloadProgress(int64_t done, int64_t total, void* user) {
    progressCall(static_cast<int>(reinterpret_cast<intptr_t>(user)), done, total);
}

// Ends an accepted download. The progress listener goes first, then the function is called, and
// the handle is released last because the call still needs it. The script gets the status, the MD5
// text, 1 and 0, but not the data.
void downloadDone(bool success, unsigned char* data, std::size_t size, void* user, const char* md5) {
    (void)data;
    (void)size;
    const int handle = static_cast<int>(reinterpret_cast<intptr_t>(user));
    if (ResService* service = ResService::peekInstance()) service->RemoveUpdateProgressListner(user);
    lua_State* L = scriptState();
    if (L) {
        lua_pushinteger(L, success ? 1 : 0);
        // lua_pushstring pushes nil for a null pointer; the empty string keeps this argument a
        // string.
        lua_pushstring(L, md5 ? md5 : "");
        lua_pushinteger(L, 1);
        lua_pushinteger(L, 0);
        callHandle(handle, 4);
    }
    // Stands outside the test for a Lua state, so the release does not depend on the call having
    // been made.
    releaseHandle(handle);
}

int downHttpFile(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    ResService* service = self(L, info);
    // This count includes the receiver, so 4 means three script arguments. The dns text at index 5
    // and the speed at 6 are optional and default to an empty string and 0.
    const int top = lua_gettop(L);
    std::string url, target, dns;
    int speed = 0;
    if (top < 4 || !text(L, 2, &url, binding) || !text(L, 3, &target, binding) || !lua_isfunction(L, 4) ||
        (top > 4 && !text(L, 5, &dns, binding)) || (top > 5 && !integer(L, 6, &speed, binding))) {
        logWrongArgs(info->method, top, 2);
        return 0;
    }
    const int handle = toluafix_ref_function(L, 4, 0);
    // The same value serves as the key of the progress listener, so downloadDone and the refusal
    // branch below can both remove it.
    void* user = reinterpret_cast<void*>(static_cast<intptr_t>(handle));
    const int id = service->downHttpFile(url.c_str(), downloadDone, target.c_str(), downloadProgress, user, dns.c_str(),
                                         speed);
    // A negative id means the download was refused, so the listener and the handle are given up
    // here. For an accepted download, downloadDone does this.
    if (id < 0) {
        service->RemoveUpdateProgressListner(user);
        releaseHandle(handle);
    }
    lua_pushnumber(L, id);
    return 1;
}

// Form fields: string keys with string or number values. Options: number keys, or string
// keys that read as numbers, with string or number values.
void readPostTable(lua_State* L, int lo, std::map<std::string, std::string>* fields, std::map<int, std::string>* options) {
    // The index lo has to be absolute, since the pushes below would change what a negative one
    // refers to. The nil key starts the traversal.
    lua_pushnil(L);
    while (lua_next(L, lo) != 0) {
        const int keyType = lua_type(L, -2);
        const int valueType = lua_type(L, -1);
        // Entries holding a boolean, a table or another kind of value are skipped without a
        // message.
        if (valueType == LUA_TSTRING || valueType == LUA_TNUMBER) {
            // Copies: lua_tolstring would turn a number key into a string and break lua_next.
            lua_pushvalue(L, -2);
            // The first copy has moved the value to second from the top, so the same index now
            // copies the value. The stack then reads key, value, key copy, value copy.
            lua_pushvalue(L, -2);
            std::size_t n = 0;
            const char* value = lua_tolstring(L, -1, &n);
            // Built with the explicit length, so a value with zero bytes inside is kept whole.
            std::string valueText(value ? value : "", value ? n : 0);
            if (fields && keyType == LUA_TSTRING) {
                const char* key = lua_tolstring(L, -2, &n);
                (*fields)[std::string(key, n)] = valueText;
            }
            // A string key such as "10" qualifies too, so it can end up as text among the fields
            // and as 10 among the options. If the table has both 10 and "10", the one visited last
            // wins, and lua_next promises no order.
            if (options && (keyType == LUA_TNUMBER || (keyType == LUA_TSTRING && lua_isnumber(L, -2)))) {
                const lua_Number number = lua_tonumber(L, -2);
                // Converting a number outside the range of int is undefined, so such a key is
                // dropped. A fraction is cut toward zero: 10.7 becomes 10.
                if (number >= -2147483648.0 && number <= 2147483647.0)
                    (*options)[static_cast<int>(number)] = valueText;
            }
            // Removes only the two copies. The original key must stay on the stack after the value
            // is popped, because the next lua_next continues from it.
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
    }
}

int postHttpTask(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    ResService* service = self(L, info);
    const int argc = lua_gettop(L) - 1;
    std::string url;
    if (argc < 2 || !text(L, 2, &url, binding) || !lua_istable(L, 3)) {
        logWrongArgs(info->method, argc, 2);
        return 0;
    }
    // These hold for times the script leaves out: with three arguments both apply, with four only
    // totalMs does.
    int connectMs = 3000, totalMs = 10000;
    if ((argc >= 4 && !integer(L, 5, &connectMs, binding)) || (argc >= 5 && !integer(L, 6, &totalMs, binding))) {
        logWrongArgs(info->method, argc, 2);
        return 0;
    }
    std::map<std::string, std::string> fields;
    std::map<int, std::string> options;
    // The same table is read twice, first for the fields and then for the options. The second pass
    // needs a fourth argument, the connect time; a shorter call sends an empty option map.
    readPostTable(L, 3, &fields, nullptr);
    if (argc > 3) readPostTable(L, 3, nullptr, &options);
    // 0 stands for no function, as it does in completionCall and progressCall.
    const int handle = argc >= 3 ? toluafix_ref_function(L, 4, 0) : 0;
    service->postHttpTask(url.c_str(), fields, options, handle, connectMs, totalMs);
    return 0;
}

int setSpeedLimit(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    ResService* service = self(L, info);
    const int argc = lua_gettop(L) - 1;
    int id = 0, limit = 0;
    if (argc != 2 || !integer(L, 2, &id, binding) || !integer(L, 3, &limit, binding)) {
        logWrongArgs(info->method, argc, 2);
        return 0;
    }
    service->setSpeedLimit(id, limit);
    return 0;
}

int cancelTask(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    ResService* service = self(L, info);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        logWrongArgs(info->method, argc, 2);
        return 0;
    }
    int id = 0;
    if (!integer(L, 2, &id, binding)) {
        logWrongArgs("cancelAsynTask", 0, 2);
        return 0;
    }
    // The id goes to the service's downloads. Mounts, unzip, asynCopy and patch return a boolean
    // and no id, so they cannot be named here.
    service->cancelDownload(id);
    return 0;
}

int unzip(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    ResService* service = self(L, info);
    const int argc = lua_gettop(L) - 1;
    std::string zip, target;
    if (argc != 3 || !text(L, 2, &zip, binding) || !text(L, 3, &target, binding) || !lua_isfunction(L, 4) ||
        !fitsRecord(zip, "unzip") || !fitsRecord(target, "unzip")) {
        logWrongArgs(info->method, argc, 3);
        return 0;
    }
    // An archive with a reported length below 1 ends the call before a handle is taken: nothing is
    // returned or logged, and the function is not called.
    if (UiFileUtils::getFileLength(zip, false) < 1) return 0;
    UnzipTask* task = new UnzipTask(service, toluafix_ref_function(L, 4, 0), zip, target);
    service->DoAsyncTask(task);
    // The task is its own user value, which lets ScriptTask later remove exactly this
    // registration.
    service->AddUpdateProgressListner(ScriptTask::Progress, task);
    lua_pushboolean(L, 1);
    return 1;
}

int asynCopy(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    ResService* service = self(L, info);
    const int argc = lua_gettop(L) - 1;
    std::string name, target;
    if (argc != 3 || !text(L, 2, &name, binding) || !text(L, 3, &target, binding) || !lua_isfunction(L, 4) ||
        !fitsRecord(name, "asynCopy") || !fitsRecord(target, "asynCopy")) {
        logWrongArgs(info->method, argc, 3);
        return 0;
    }
    // There is no length test as in unzip, so a copy that fails shows up only in the completion
    // call, as status 0 with a nonzero code.
    CopyTask* task = new CopyTask(service, toluafix_ref_function(L, 4, 0), name, target);
    service->DoAsyncTask(task);
    service->AddUpdateProgressListner(ScriptTask::Progress, task);
    lua_pushboolean(L, 1);
    return 1;
}

// A downloaded patch is trusted as it is: scripts compare its MD5 with a trusted list first.
int patch(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const char* binding = info->binding;
    ResService* service = self(L, info);
    const int argc = lua_gettop(L) - 1;
    std::string path;
    if (argc != 2 || !text(L, 2, &path, binding)) {
        logWrongArgs(info->method, argc, 2);
        return 0;
    }
    // Opened within this call, so a package that does not open answers false at once and the
    // function is not called. Only the merge is left to the task thread.
    zp::IPackage* package = zp::openPackage(path.c_str(), 0);
    if (!package) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // The package is already open at this point, so this exit has to close it; PatchTask takes
    // ownership only afterwards.
    if (!lua_isfunction(L, 3)) {
        zp::closePackage(package);
        logWrongArgs(info->method, argc, 2);
        return 0;
    }
    service->DoAsyncTask(new PatchTask(service, toluafix_ref_function(L, 3, 0), package));
    lua_pushboolean(L, 1);
    return 1;
}

// Both names of the file read.
const char kLoadFileAsync[] = "method (path: string, done: function) -> integer (a request id)";

int getUiState(lua_State* L) {
    self(L, currentBinding(L));
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, e2d::Node::getLiveNodeCount());
    lua_setfield(L, -2, "nodeCount");
    lua_pushinteger(L, liveZspriteCount());
    lua_setfield(L, -2, "zspriteCount");
    return 1;
}

int dumpRes(lua_State* L) {
    self(L, currentBinding(L));
    // Without a director the sprite dump is skipped, and the particle data is dumped all the same.
    if (e2d::Director* director = e2d::Director::peekInstance()) {
        if (auto* zsprites = static_cast<ResObjManager*>(director->getService(e2d::Director::Service::ZspriteManager)))
            zsprites->dumpRes();
    }
    dumpParticleData();
    return 0;
}

// The receiver plays no part: the three handles go straight to a free function.
void setLuaCallback(ResService*, ScriptFunctionOrNone a, ScriptFunctionOrNone b, ScriptFunctionOrNone c) {
    SetLuaCallback(a.handle, b.handle, c.handle);
}

int getInstance(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    detail::checkClass(L, info);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        logWrongArgsClass(info->method, argc, 0);
        return bindingFerror(L, info->binding);
    }
    // Nothing is created here, so a script that asks while there is no service gets nil and has to
    // check for it.
    ResService* service = ResService::peekInstance();
    if (!service) {
        lua_pushnil(L);
        return 1;
    }
    // The pointer is converted to e2d::Ref before it loses its type, because the class is
    // registered with that base and a base part may lie at another address than the whole object.
    toluafix_pushusertype(L, &service->m_luaID, static_cast<e2d::Ref*>(service), kType);
    return 1;
}

}  // namespace

// Expects the class to be registered under kType already, which lua_register_ui2d_ResService does.
void registerUi2dManualResService(lua_State* L) {
    addMembers(L, kType, "lua_engine_ResService_",
               {
                   {"addZVNVFSDir", addZVNVFSDir, nullptr,
                    "method (path: string, readOnly: boolean [, key: string [, atBack: boolean]]) -> boolean"},
                   {"addUiVFSDir", addUiVFSDir, nullptr, "method (path: string, readOnly: boolean [, key: string]) -> boolean"},
                   {"asynAddZVNVFSDir", asynAddZVNVFSDir, nullptr,
                    "method (path: string, readOnly: boolean, done: function [, key: string]) -> true"},
                   {"loadFileAsync", loadFileAsync, nullptr, kLoadFileAsync},
                   {"readFileAsync", loadFileAsync, "loadFileAsync", kLoadFileAsync},
                   {"downHttpFile", downHttpFile, nullptr,
                    "method (url: string, target: string, done: function [, dns: string [, bytesPerSecond: "
                    "integer]]) -> integer (a task id, -1 when refused)"},
                   {"postHttpTask", postHttpTask, nullptr,
                    "method (url: string, form: table [, done: function [, connectMs: integer [, totalMs: integer]]])"},
                   {"setSpeedLimit", setSpeedLimit, nullptr, "method (id: integer, bytesPerSecond: integer)"},
                   {"cancelTask", cancelTask, nullptr, "method (id: integer)"},
                   {"unzip", unzip, nullptr, "method (zip: string, folder: string, done: function) -> true or nothing"},
                   {"asynCopy", asynCopy, nullptr, "method (name: string, target: string, done: function) -> true"},
                   {"patch", patch, nullptr, "method (package: string, done: function) -> boolean"},
                   {"getUiState", getUiState, nullptr, "method () -> {nodeCount, zspriteCount}"},
                   {"dumpRes", dumpRes, nullptr, "method ()"},
                   {"setLuaCallback", manualMethod<&setLuaCallback>},
               });
}

}  // namespace zvb

int lua_register_ui2d_ResService(lua_State* L) {
    using namespace zvb;
    // Only getInstance is registered with the class; naming e2d::Ref as its base has to agree with
    // the cast made there.
    registerClass(L, classSpec<ResService, e2d::Ref>("ResService", "lua_ui2d_ResService_"),
                  {{"getInstance", getInstance, nullptr, "class () -> ui.ResService or nil; ui"}});
    return 1;
}

