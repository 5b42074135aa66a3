/*
 * Posts a script's form on the task thread and hands the answer to the script on the main thread.
 * Do sorts the fields into file parts, DNS servers and plain parts, then runs one blocking request
 * through a local LibcurlWrapper, which leaves m_result and m_response for Finish. The handler
 * call in Finish needs SetLuaHandlerFuncs to have run first.
 */
#include "storage/http/HttpTask.h"

#include "platform/engine2d/base/DebugLog.h"
#include "storage/http/LibcurlWrapper.h"

namespace {

// Main thread only, like every Finish and Free.
HttpHandlerCallFunc s_callHandler = nullptr;
HttpHandlerReleaseFunc s_releaseHandler = nullptr;

// Matches by prefix: "file", "file2" and "filename" send a file, while "File" and "media2" go out
// as text.
bool isFileField(const std::string& name) { return name.compare(0, 4, "file") == 0 || name == "media"; }

}  // namespace

void HttpTask::SetLuaHandlerFuncs(HttpHandlerCallFunc call, HttpHandlerReleaseFunc release) {
    s_callHandler = call;
    s_releaseHandler = release;
}

HttpTask::HttpTask(const char* url, const std::map<std::string, std::string>& fields,
                   const std::map<int, std::string>& options, int luaHandler, int connectMs, int totalMs)
    : m_url(url ? url : ""),
      m_fields(fields),
      m_options(options),
      m_luaHandler(luaHandler),
      m_connectMs(connectMs),
      m_totalMs(totalMs) {}

HttpTask::~HttpTask() {
    // Handle 0 stands for no handler, here and in Finish.
    if (m_luaHandler != 0 && s_releaseHandler) s_releaseHandler(m_luaHandler);
}

bool HttpTask::Do() {
    m_result = false;
    if (m_cancelled.load()) return false;
    LibcurlWrapper wrapper;
    if (!wrapper.Init(m_connectMs, m_totalMs)) return false;
    wrapper.setAbortFlag(&m_cancelled);
    wrapper.setOPTs(m_options);

    std::map<std::string, std::string> plain;
    bool filesAdded = true;
    for (const auto& field : m_fields) {
        if (isFileField(field.first)) {
            if (!wrapper.AddFile(field.second.c_str(), field.first.c_str())) filesAdded = false;
        } else if (field.first == "DNS_SERVERS") {
            wrapper.setDNSServers(field.second.c_str());
        } else {
            plain.insert(field);
        }
    }
    if (!filesAdded) {
        // A post without one of its files would look complete to the server.
        logHttpRequestFailure(m_url, "a file part cannot be read");
        return false;
    }
    // The body is collected before the status is judged, so after a 404 the handler gets false
    // together with the error page.
    m_result = wrapper.SendRequest(m_url.c_str(), plain, nullptr, &m_response);
    if (!m_result) logHttpRequestFailure(m_url, wrapper.GetErrorText());
    return m_result;
}

void HttpTask::Finish() {
    if (m_luaHandler == 0) return;
    if (!s_callHandler) {
        e2d::log("HttpTask: no script handler caller is installed; the answer of %s is dropped", m_url.c_str());
        return;
    }
    std::size_t size = m_response.size();
    // Even an empty answer then has a valid pointer, to an empty text of size 0.
    m_response.push_back(0);
    s_callHandler(m_luaHandler, m_result, reinterpret_cast<const char*>(m_response.data()), size);
}
