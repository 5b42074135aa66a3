/*
 * Fetches, uploads and stores pictures and files, and reports results as a kind and a text to one
 * listener, either native or a Lua function. Picked paths come in as custom events and downloads
 * as HTTP callbacks, and both end in report(). Downloads finish later, so their callbacks first
 * check through m_alive that the object still exists, while upload and save finish before they
 * return. File names are checked and folders made before anything is written.
 */
#include "host/picker/ImagePickerProtocol.h"

#include <sys/stat.h>

#include <vector>

#include "platform/engine2d/base/Data.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/events/Event.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/events/EventListener.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/network/HttpClient.h"
#include "platform/engine2d/network/HttpRequest.h"
#include "platform/engine2d/network/HttpResponse.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "storage/fileutils/UiFileUtils.h"
#include "storage/http/HttpUpLoad.h"

namespace {

// A Lua function handle that goes back to the script engine with the last listener holding it.
struct LuaHandle {
    explicit LuaHandle(int h) : handler(h) {}
    // Handle 0 stands for no function. At shutdown the engine may be gone before the last
    // listener, and then there is nothing to hand back to.
    ~LuaHandle() {
        if (handler == 0) return;
        if (e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance()) engine->removeScriptHandler(handler);
    }
    // A copy would give the same handle back to the engine twice.
    LuaHandle(const LuaHandle&) = delete;
    LuaHandle& operator=(const LuaHandle&) = delete;
    int handler;
};

bool isRegularFile(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes, while a folder or a missing
    // path does not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "/a/b.png" gives "/a"; "b.png" and "/b.png" give "", which tells the caller there is no
    // folder to make.
    if (slash == std::string::npos || slash == 0) return std::string();
    return path.substr(0, slash);
}

// The picture folder made when missing; "" (logged) when there is none to make.
std::string ensurePictureFolder(const char* what) {
    const std::string folder = ImagePickerProtocol::pictureFolder();
    if (folder.empty()) {
        e2d::log("ImagePicker %s: no writable path for the picture folder", what);
        return std::string();
    }
    if (!UiFileUtils::createDirectory(folder)) {
        e2d::log("ImagePicker %s: the picture folder %s cannot be made", what, folder.c_str());
        return std::string();
    }
    return folder;
}

}  // namespace

ImagePickerProtocol::ImagePickerProtocol() : m_alive(std::make_shared<bool>(true)) {
    m_dispatcher = e2d::Director::getInstance()->getEventDispatcher();
    // Keeps the dispatcher alive until the destructor has taken the listener off it, even if the
    // director lets go first.
    m_dispatcher->retain();
    m_eventListener = m_dispatcher->addCustomEventListener(kEventName, [this](e2d::EventCustom* event) {
        // The sender must pass a NUL-terminated path as user data; a null one is ignored.
        const char* path = static_cast<const char*>(event->getUserData());
        if (path) report(kPicked, path);
    });
    // Held as well: the director's end may take every listener off the dispatcher.
    if (m_eventListener) m_eventListener->retain();
}

ImagePickerProtocol::~ImagePickerProtocol() {
    removeListener();
    // Expires the weak pointers in pending download callbacks, so a late response returns before
    // it touches this object.
    m_alive.reset();
    if (m_eventListener) {
        m_dispatcher->removeEventListener(m_eventListener);
        m_eventListener->release();
    }
    m_dispatcher->release();
}

void ImagePickerProtocol::setListener(Listener listener) {
    // The old listener (and a Lua handle it holds) goes when this one is in place.
    Listener old = std::move(m_listener);
    m_listener = std::move(listener);
}

void ImagePickerProtocol::setLuaListener(int handler) {
    if (handler == 0) {
        removeListener();
        return;
    }
    // Listener copies share this one handle. The copy report() makes therefore keeps the Lua
    // function registered until its call ends, even if the script replaces the listener from
    // inside it.
    std::shared_ptr<LuaHandle> handle = std::make_shared<LuaHandle>(handler);
    setListener([handle](int kind, const std::string& text) {
        e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance();
        if (!engine) return;
        // The push order is the argument order: the Lua function gets the kind first, then the
        // text. The 2 below must match the number of pushes.
        engine->pushInt(kind);
        engine->pushString(text.data(), text.size());
        engine->executeFunctionByHandler(handle->handler, 2);
        engine->clean();
    });
}

void ImagePickerProtocol::removeListener() {
    // Dropping the listener also ends the upload helper, so setLuaListener(0) and the destructor
    // do so too.
    HttpUpLoad::destory();
    // The member is emptied before the old listener dies at the end of the method, so code reached
    // from its destruction finds none set.
    Listener old = std::move(m_listener);
    m_listener = nullptr;
}

void ImagePickerProtocol::report(int kind, const std::string& text) {
    if (!m_listener) return;
    // The call goes through a copy, because the listener may replace or remove itself while it
    // runs.
    const Listener listener = m_listener;
    listener(kind, text);
}

std::string ImagePickerProtocol::pictureFolder() {
    const std::string writable = e2d::FileUtils::getInstance()->getWritablePath();
    if (writable.empty()) return std::string();
    // The writable path has to end in a slash, as none is added: "/data/files/" becomes
    // "/data/files/head".
    return writable + "head";
}

bool ImagePickerProtocol::isPictureName(const std::string& name) {
    // Keeps the target a direct entry of the picture folder: "../a.png" is refused for its slash,
    // while "a..b.png" passes. A NUL is refused because C file calls would cut the name there.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool ImagePickerProtocol::download(const std::string& url, const std::string& name) {
    if (!isPictureName(name)) {
        e2d::log("ImagePicker download: refused the picture name \"%s\"", name.c_str());
        return false;
    }
    const std::string folder = ensurePictureFolder("download");
    if (folder.empty()) return false;
    // True only says that the request was sent. The listener hears of the file once it is written;
    // a later failure is logged and not reported.
    return get(url, folder + "/" + name, kDownloaded);
}

bool ImagePickerProtocol::downloadFile(const std::string& url, const std::string& path) {
    // A path that ends in a slash names a folder, so there would be no file to write.
    if (path.empty() || path.back() == '/') {
        e2d::log("ImagePicker downloadFile: refused the path \"%s\"", path.c_str());
        return false;
    }
    return get(url, path, kFileDownloaded);
}

bool ImagePickerProtocol::get(const std::string& url, const std::string& target, int kind) {
    e2d::network::HttpRequest* request = new e2d::network::HttpRequest();
    request->setUrl(url);
    request->setRequestType(e2d::network::HttpRequest::Type::GET);
    request->setTag(kDownloadTag);
    std::weak_ptr<bool> alive = m_alive;
    request->setResponseCallback([this, alive, target, kind](e2d::network::HttpClient*,
                                                            e2d::network::HttpResponse* response) {
        // Must stay ahead of any use of this. It relies on the callback running on the thread that
        // destroys the object.
        if (alive.expired()) return;
        if (!response->isSucceed()) {
            e2d::log("error %s", response->getErrorBuffer().c_str());
            return;
        }
        // This folder is made only after a successful answer, so a failed request leaves no empty
        // folders. For pictures, download() made theirs beforehand.
        if (kind == kFileDownloaded) {
            const std::string parent = parentOf(target);
            if (!parent.empty() && !UiFileUtils::createDirectory(parent)) {
                e2d::log("ImagePicker downloadFile: the folder %s cannot be made", parent.c_str());
                return;
            }
        }
        const std::vector<char>& body = *response->getResponseData();
        if (!UiFileUtils::writeBytesToFile(body.data(), body.size(), target)) {
            e2d::log("ImagePicker: %s cannot be written", target.c_str());
            return;
        }
        report(kind, target);
    });
    e2d::network::HttpClient::getInstance()->sendImmediate(request);
    // Gives up only the reference that new created; the request is not to be touched here
    // afterwards.
    request->release();
    return true;
}

bool ImagePickerProtocol::upload(const std::string& url, const std::string& path) {
    if (!isRegularFile(path)) return false;
    // The helper hands over the answer as it grows; only the whole one is reported.
    std::shared_ptr<std::string> answer = std::make_shared<std::string>();
    const bool done = HttpUpLoad::sendRequest(url.c_str(), path.c_str(),
                                              [answer](const std::string& textSoFar) { *answer = textSoFar; });
    // Ends the helper on success and failure alike, and before the report, so the listener runs
    // with no upload open.
    HttpUpLoad::destory();
    if (!done) return false;
    // Runs inside this call, so the listener has the server's answer before upload() returns.
    report(kUploaded, *answer);
    return true;
}

bool ImagePickerProtocol::save(const std::string& source, const std::string& name) {
    if (!isPictureName(name)) {
        e2d::log("ImagePicker save: refused the picture name \"%s\"", name.c_str());
        return false;
    }
    e2d::FileUtils* files = e2d::FileUtils::getInstance();
    // Checked before the folder is made, so a missing source leaves nothing behind.
    if (source.empty() || !files->isFileExist(source)) return false;
    const std::string folder = ensurePictureFolder("save");
    if (folder.empty()) return false;
    const e2d::Data data = files->getDataFromFile(source);
    const std::string target = folder + "/" + name;
    // An existing picture of that name is the target too. The listener is not told of a save; the
    // return value is the only answer.
    if (!UiFileUtils::writeBytesToFile(data.getBytes(), static_cast<std::size_t>(data.getSize()), target)) {
        e2d::log("ImagePicker save: %s cannot be written", target.c_str());
        return false;
    }
    return true;
}
