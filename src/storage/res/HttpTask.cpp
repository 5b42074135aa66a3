/*
 * Copies a form post's settings at construction, logs in Do that nothing is posted, and logs the
 * failure once more in Finish.
 */
#include "storage/res/HttpTask.h"

#include "platform/engine2d/DebugLog.h"

// A null url becomes an empty string, since std::string must not be built from null.
HttpTask::HttpTask(const char* url, const std::map<std::string, std::string>& fields,
                   const std::map<int, std::string>& options, int luaHandler, int connectMs, int totalMs)
    : m_url(url ? url : ""),
      m_fields(fields),
      m_options(options),
      m_luaHandler(luaHandler),
      m_connectMs(connectMs),
      m_totalMs(totalMs) {}

bool HttpTask::Do() {
    e2d::log("HttpTask: HTTP transfers are not available in this build, %s not posted", m_url.c_str());
    m_result = false;
    return m_result;
}

void HttpTask::Finish() {
    if (!m_result) e2d::log("HttpTask: post to %s failed", m_url.c_str());
}
