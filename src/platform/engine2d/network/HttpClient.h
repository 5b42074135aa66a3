#pragma once
// The 2D engine's HTTP client: requests go to one worker thread of the client, which runs
// them one after the other over libcurl; each answer comes back to the main thread at a later
// tick of the director's scheduler, where the request's callback gets it. TLS peer and host
// verification are always on; a CA file can be added for servers whose certificate the
// system store does not know.
//
// Main thread only (the worker touches no 2D object: it gets copies of what a request says
// and hands back plain bytes).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace e2d {
namespace network {

class HttpRequest;

class HttpClient {
public:
    static HttpClient* getInstance();
    static HttpClient* peekInstance();
    // Ends the transfer under way, drops the requests not started (their callbacks are not
    // called) and stops the worker. Answers already handed to the scheduler still arrive.
    static void destroyInstance();

    // Queues the request behind the others; the request is held until its answer was given.
    void send(HttpRequest* request);
    // Queues it ahead of the requests not started yet.
    void sendImmediate(HttpRequest* request);

    // A file of CA certificates to trust as well ("" for the system's store only).
    void setSSLVerification(const std::string& caFile);

    struct Job;

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void enqueue(HttpRequest* request, bool front);
    void workerLoop();

    mutable std::mutex m_mutex;  // guards what follows, shared with the worker
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Job>> m_jobs;
    bool m_stopping = false;
    int m_connectTimeout = 30;
    int m_readTimeout = 60;
    std::string m_caFile;

    std::atomic<bool> m_abort{false};
    std::thread m_worker;
};

}  // namespace network
}  // namespace e2d
