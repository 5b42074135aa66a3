#pragma once
// A form post to one URL on the resource service's task thread. The service queues it; the
// transfer itself is not built yet: Do fails at once and Finish has no handler call to make.
#include <map>
#include <string>

#include "storage/res/Task.h"

class HttpTask : public Task {
public:
    HttpTask(const char* url, const std::map<std::string, std::string>& fields, const std::map<int, std::string>& options,
             int luaHandler, int connectMs, int totalMs);

    bool Do() override;
    void Finish() override;

    int GetLuaHandler() const { return m_luaHandler; }

private:
    std::string m_url;
    std::map<std::string, std::string> m_fields;  // ordered by field name
    std::map<int, std::string> m_options;         // ordered by option number
    int m_luaHandler;
    int m_connectMs;
    int m_totalMs;
    bool m_result = false;
};
