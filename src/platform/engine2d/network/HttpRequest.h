#pragma once
// A request of the 2D engine's HTTP client: the method, the URL, the body of a post, extra
// header lines, a tag that travels to the answer, and the callback that gets the answer on
// the main thread. Reference counted like every 2D object; main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine2d/base/Ref.h"

namespace e2d {
namespace network {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, UNKNOWN };
    typedef std::function<void(HttpClient* client, HttpResponse* response)> ResponseCallback;

    HttpRequest() = default;

    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }
    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    const std::vector<char>& getRequestData() const { return m_data; }
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }
    void setResponseCallback(const ResponseCallback& callback) { m_callback = callback; }
    const ResponseCallback& getResponseCallback() const { return m_callback; }

private:
    Type m_type = Type::UNKNOWN;
    std::string m_url;
    std::vector<char> m_data;
    std::string m_tag;
    std::vector<std::string> m_headers;
    ResponseCallback m_callback;
};

}  // namespace network
}  // namespace e2d
