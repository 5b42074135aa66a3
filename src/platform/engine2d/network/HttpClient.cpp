/*
 * Runs queued HTTP requests on a worker thread with libcurl and brings each result back to the
 * main thread. enqueue copies a request into a Job, workerLoop takes jobs from the front and
 * performs them, and a Delivery carries the finished job through the scheduler to answer, which
 * builds the response and calls the callback. The mutex guards the queue, the stop flag and the
 * settings, while the atomic abort flag reaches into a running transfer. The reference taken on a
 * request in enqueue is given back on the main thread, whichever way the job ends.
 */
#include "platform/engine2d/network/HttpClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <vector>

#include "platform/engine2d/base/Scheduler.h"
#include "platform/engine2d/network/HttpRequest.h"
#include "platform/engine2d/network/HttpResponse.h"

namespace e2d {
namespace network {

namespace {
// Created on demand by getInstance without a lock, which relies on main-thread use.
HttpClient* s_client = nullptr;
}

// What the worker needs of a request, copied on the main thread, and what it found. The
// request itself (held since send) goes back to the main thread with it, untouched.
struct HttpClient::Job {
    HttpRequest* request = nullptr;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<char> data;
    std::vector<std::string> headers;
    int connectTimeout = 0;
    int readTimeout = 0;
    std::string caFile;

    bool succeed = false;
    long responseCode = 0;
    std::vector<char> body;
    std::string error;
};

namespace {

// A job on its way back, owned by the scheduler's hand-over until it runs on the main thread
// (where its request is answered, or released when it is dropped).
struct Delivery {
    std::unique_ptr<HttpClient::Job> job;
    ~Delivery() {
        // Runs the release only for a job that was never answered; the scheduled function moves
        // the job out first, so the request is not released twice.
        if (job && job->request) job->request->release();
    }
};

// libcurl calls this once for each piece of the body, so the bytes are appended. Returning a
// number other than the size received would make it fail the transfer.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    std::vector<char>* body = static_cast<std::vector<char>*>(user);
    body->insert(body->end(), data, data + size * count);
    return size * count;
}

// A nonzero result makes libcurl end the transfer. It also calls this while no data moves, so a
// stalled transfer can be cancelled too.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

void perform(HttpClient::Job& job, std::atomic<bool>& abort) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        job.error = "curl_easy_init failed";
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const std::string& h : job.headers) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which is not safe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job.connectTimeout));
    // This limits the whole transfer, connecting included: with 60 seconds, a connection that took
    // 20 leaves 40 for the rest.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(job.readTimeout));
    // Verification stays on; a CA file only adds trust anchors.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, job.caFile.c_str());
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Other types, UNKNOWN included, keep libcurl's default, which is GET.
    if (job.type == HttpRequest::Type::POST) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The size is given explicitly because the body may hold zero bytes and has no terminator.
        // libcurl does not copy the data, so job.data must stay unchanged until the transfer ends.
        // The pointer must not be null either, or libcurl would ask its read callback for the
        // body.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.data.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.data.empty() ? "" : job.data.data());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job.body);
    // The progress callback is off by default; without this line onProgress would not run and
    // abort would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &job.responseCode);
    // A transfer error comes first, then the status. Redirects are not followed, so a 302 ends as
    // a failure with "HTTP status 302", while a 204 succeeds with an empty body. The body of a
    // failed answer is kept.
    if (code != CURLE_OK) {
        job.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    } else if (job.responseCode < 200 || job.responseCode > 299) {
        char text[64];
        std::snprintf(text, sizeof text, "HTTP status %ld", job.responseCode);
        job.error = text;
    } else {
        job.succeed = true;
    }
    if (headers) curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

void answer(HttpClient::Job& job) {
    HttpResponse* response = new HttpResponse(job.request);
    response->setSucceed(job.succeed);
    response->setResponseCode(job.responseCode);
    response->setResponseData(std::move(job.body));
    response->setErrorBuffer(job.error);
    // The callback is copied: it may set another one on the request.
    const HttpRequest::ResponseCallback callback = job.request->getResponseCallback();
    // peekInstance does not create a client, so an answer that arrives after destroyInstance
    // passes null to the callback. The response is released right afterwards; a callback that
    // needs it longer must retain it.
    if (callback) callback(HttpClient::peekInstance(), response);
    response->release();
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!s_client) s_client = new HttpClient();
    return s_client;
}

HttpClient* HttpClient::peekInstance() { return s_client; }

void HttpClient::destroyInstance() {
    delete s_client;
    s_client = nullptr;
}

HttpClient::HttpClient() { curl_global_init(CURL_GLOBAL_ALL); }

// The stop flag is set under the lock so that the worker cannot miss the wake-up between testing
// it and going to sleep. The abort flag then ends a running transfer, and join waits for the
// worker before libcurl is shut down. A Job does not release its request by itself, hence the loop
// over the dropped ones.
HttpClient::~HttpClient() {
    std::deque<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_jobs);
    }
    m_abort = true;
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
    for (std::unique_ptr<Job>& job : dropped) job->request->release();
    curl_global_cleanup();
}

void HttpClient::send(HttpRequest* request) { enqueue(request, false); }

void HttpClient::sendImmediate(HttpRequest* request) { enqueue(request, true); }

// Type, URL, data and headers are fixed here, so later changes to the request do not affect this
// send. The callback is not copied: answer reads it from the request, so one set in the meantime
// is used.
void HttpClient::enqueue(HttpRequest* request, bool front) {
    if (!request) return;
    request->retain();
    std::unique_ptr<Job> job(new Job());
    job->request = request;
    job->type = request->getRequestType();
    job->url = request->getUrl();
    job->data = request->getRequestData();
    job->headers = request->getHeaders();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        job->connectTimeout = m_connectTimeout;
        job->readTimeout = m_readTimeout;
        job->caFile = m_caFile;
        if (front) {
            // Two immediate requests run in reverse order: A then B puts B in front of A.
            m_jobs.push_front(std::move(job));
        } else {
            m_jobs.push_back(std::move(job));
        }
    }
    // The thread starts with the first request. The job is already queued, so the worker finds it
    // even if the notification comes before it waits.
    if (!m_worker.joinable()) m_worker = std::thread(&HttpClient::workerLoop, this);
    m_wake.notify_one();
}

void HttpClient::workerLoop() {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping is tested before a job is taken, so no new transfer begins once the flag is
            // seen.
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        perform(*job, m_abort);
        if (m_abort) {
            // Stopping: the answer still goes back, so the request is released on the main
            // thread, but as a failure.
            job->succeed = false;
            if (job->error.empty()) job->error = "cancelled";
        }
        // Shared ownership keeps the lambda copyable, which capturing the unique_ptr itself would
        // not.
        std::shared_ptr<Delivery> delivery(new Delivery());
        delivery->job = std::move(job);
        Scheduler::performFunctionInRenderThread([delivery = std::move(delivery)]() {
            std::unique_ptr<Job> j = std::move(delivery->job);
            answer(*j);
            j->request->release();
        });
    }
}

// Applies to requests queued from now on; those already queued carry their own copy of the path.
void HttpClient::setSSLVerification(const std::string& caFile) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_caFile = caFile;
}

}  // namespace network
}  // namespace e2d
