#pragma once
// The answer to a request of the 2D engine's HTTP client: whether it succeeded (the transfer
// completed and the server answered with a 2xx status), the status, the body and, on a
// failure, the error text. It holds its request. Main thread only.
#include <string>
#include <vector>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/network/HttpRequest.h"

namespace e2d {
namespace network {

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : m_request(request) {
        if (m_request) m_request->retain();
    }
    ~HttpResponse() override {
        if (m_request) m_request->release();
    }

    bool isSucceed() const { return m_succeed; }
    std::vector<char>* getResponseData() { return &m_data; }
    const std::string& getErrorBuffer() const { return m_error; }

    void setSucceed(bool succeed) { m_succeed = succeed; }
    void setResponseCode(long code) { m_responseCode = code; }
    void setResponseData(std::vector<char> data) { m_data = std::move(data); }
    void setErrorBuffer(const std::string& error) { m_error = error; }

private:
    HttpRequest* m_request;
    bool m_succeed = false;
    long m_responseCode = 0;
    std::vector<char> m_data;
    std::string m_error;
};

}  // namespace network
}  // namespace e2d
