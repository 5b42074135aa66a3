#include "storage/http/HttpUpLoad.h"

#include "platform/engine2d/base/DebugLog.h"
#include "storage/http/LibcurlWrapper.h"

namespace {

// Main thread (see the header).
HttpUpLoad::DoneFunc s_done;

void onText(const std::string& textSoFar, void*) {
    // A copy: the function may call destory, or start another upload's set-up.
    if (!s_done) return;
    HttpUpLoad::DoneFunc done = s_done;
    done(textSoFar);
}

}  // namespace

bool HttpUpLoad::sendRequest(const char* url, const char* filePath, DoneFunc done) {
    s_done = std::move(done);
    LibcurlWrapper wrapper;
    if (!wrapper.Init(0, 0)) return false;
    // The server's answer goes to the done function whatever its status.
    wrapper.setAnyStatus(true);
    wrapper.setTextFunc(&onText, nullptr);
    std::string response;
    // A file that cannot be read fails the request before anything is sent.
    wrapper.AddFile(filePath ? filePath : "", "image", "multipart/form-data");
    if (wrapper.SendRequest(url, {}, &response, nullptr)) return true;
    e2d::log("HttpUpLoad: upload of %s to %s failed: %s", filePath ? filePath : "", url ? url : "",
             wrapper.GetErrorText().c_str());
    return false;
}

void HttpUpLoad::destory() { s_done = nullptr; }
