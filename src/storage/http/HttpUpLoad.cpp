#include "storage/http/HttpUpLoad.h"

#include <curl/curl.h>

#include "platform/engine2d/base/DebugLog.h"
#include "storage/http/LibcurlWrapper.h"

namespace {

// Main thread (see the header).
HttpUpLoad::DoneFunc s_done;

struct UploadState {
    std::string response;
};

std::size_t onReceive(char* data, std::size_t size, std::size_t count, void* user) {
    UploadState* state = static_cast<UploadState*>(user);
    std::size_t n = size * count;
    // Nothing may unwind through libcurl's C frames.
    try {
        state->response.append(data, n);
        if (s_done) {
            // A copy: the function may call destory, or start another upload's set-up.
            HttpUpLoad::DoneFunc done = s_done;
            done(state->response);
        }
    } catch (...) {
        return 0;
    }
    return n;
}

}  // namespace

bool HttpUpLoad::sendRequest(const char* url, const char* filePath, DoneFunc done) {
    s_done = std::move(done);
    if (!LibcurlWrapper::globalInit()) return false;
    CURL* curl = curl_easy_init();
    if (!curl) {
        e2d::log("Curl initialization failed");
        LibcurlWrapper::globalCleanup();
        return false;
    }
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = form ? curl_mime_addpart(form) : nullptr;
    CURLcode code = part ? CURLE_OK : CURLE_OUT_OF_MEMORY;
    if (part) {
        curl_mime_name(part, "image");
        code = curl_mime_filedata(part, filePath ? filePath : "");
        curl_mime_type(part, "multipart/form-data");
    }
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    UploadState state;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    if (code == CURLE_OK) {
        curl_easy_setopt(curl, CURLOPT_URL, url ? url : "");
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onReceive);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
        // No verbose output: it would write the request headers, with any token they carry,
        // to the log.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
        code = curl_easy_perform(curl);
        if (code != CURLE_OK)
            e2d::log("HttpUpLoad: upload of %s to %s failed: %s", filePath ? filePath : "", url ? url : "",
                     errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    } else {
        e2d::log("HttpUpLoad: %s cannot be read for upload: %s", filePath ? filePath : "", curl_easy_strerror(code));
    }
    curl_easy_cleanup(curl);
    curl_mime_free(form);
    curl_slist_free_all(headers);
    LibcurlWrapper::globalCleanup();
    return code == CURLE_OK;
}

void HttpUpLoad::destory() { s_done = nullptr; }
