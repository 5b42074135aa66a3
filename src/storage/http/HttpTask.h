#pragma once
// A form post to one URL on the resource service's task thread. Plain fields go out as
// form parts; fields named "file..." and "media" send the file their value names;
// "DNS_SERVERS" sets the DNS servers. Finish gives the script's handler the outcome and the
// response text on the main thread.
//
// The handler is a script function held as an integer handle. The script side installs how
// a handle is called and released (SetLuaHandlerFuncs); the task owns its handle and
// releases it when it is freed, run or not.
#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "storage/res/Task.h"

// Calls the handler with (success, response text of `size` bytes, followed by a zero byte).
typedef void (*HttpHandlerCallFunc)(int handler, bool success, const char* text, std::size_t size);
typedef void (*HttpHandlerReleaseFunc)(int handler);

class HttpTask : public Task {
public:
    HttpTask(const char* url, const std::map<std::string, std::string>& fields, const std::map<int, std::string>& options,
             int luaHandler, int connectMs, int totalMs);
    ~HttpTask() override;

    // Main thread, at set-up: how handlers are called and released. Null for none.
    static void SetLuaHandlerFuncs(HttpHandlerCallFunc call, HttpHandlerReleaseFunc release);

    bool Do() override;
    void Finish() override;
    // Any thread: the running post ends at its next progress report and fails.
    void Cancel() override { m_cancelled.store(true); }


private:
    std::string m_url;
    std::map<std::string, std::string> m_fields;  // ordered by field name
    std::map<int, std::string> m_options;         // ordered by option number
    int m_luaHandler;
    int m_connectMs;
    int m_totalMs;
    bool m_result = false;
    std::atomic<bool> m_cancelled{false};
    std::vector<unsigned char> m_response;
};
