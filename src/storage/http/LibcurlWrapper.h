#pragma once
// One HTTP(S) transfer over libcurl's easy interface: a GET, or a multipart form post when
// fields or file parts were added. The body goes to a response text, or to a byte buffer
// that a write function empties in pieces of 8 MiB (downloads to a file), with optional
// resume from an offset. Progress reports carry a stall guard; a speed limit and custom DNS
// servers can be set.
//
// A wrapper belongs to one transfer on one thread: every member except Cancel must be called
// on the thread that runs SendRequest, and the callbacks run there too. Cancel, and the
// outside abort flag, may be raised from any thread; the progress callback checks them and
// ends the transfer, so no other thread ever touches the libcurl handle.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef void CURL;
struct curl_slist;
struct curl_mime;

// The one log line of a failed transfer: "Failed to send http request to %s, error: %s\n".
void logHttpRequestFailure(const std::string& url, const std::string& error);

class LibcurlWrapper {
public:
    // Takes a piece of the body; false fails the transfer (a write error on the target).
    typedef bool (*WriteFunc)(const unsigned char* data, std::size_t size, void* user);
    // (user, received, total) in bytes of this response; a non-zero result aborts.
    typedef int (*ProgressFunc)(void* user, int64_t received, int64_t total);
    // The whole response text received so far, after each piece of it.
    typedef void (*TextFunc)(const std::string& textSoFar, void* user);

    // The byte buffer goes to the write function once it holds more than this.
    static constexpr std::size_t kWriteThreshold = 0x7FFFFF;
    // A transfer with a progress function that receives nothing new for longer than this
    // is cancelled.
    static constexpr int kStallMs = 5000;

    LibcurlWrapper();
    virtual ~LibcurlWrapper();
    LibcurlWrapper(const LibcurlWrapper&) = delete;
    LibcurlWrapper& operator=(const LibcurlWrapper&) = delete;

    // Process-wide set-up of libcurl. Counted: the first call initialises, the matching last
    // cleanup releases, so the resource service and direct users can share it from any thread.
    static bool globalInit();
    static void globalCleanup();

    // Creates the handle with the single header "Expect:". Signals are never used (time-outs
    // on worker threads must not raise them). With connectMs > 0 the connect and total
    // time-outs are set and connections are not reused. TLS peer and host verification stay on.
    virtual bool Init(int connectMs, int totalMs);
    // Adds the file as a form part named `fieldName` of the content type. False when not
    // initialised or the file cannot be read.
    virtual bool AddFile(const char* path, const char* fieldName,
                         const char* contentType = "application/octet-stream");
    // Performs the transfer: each field becomes a form part; with any part the request is a
    // form post, else a GET. The body goes to `responseText` when given, else to `bytes`
    // (else nowhere). True only when libcurl reports no error and the HTTP status is 200 or
    // 206 (any status with setAnyStatus); otherwise the error text says why. The form and
    // header list are released after.
    virtual bool SendRequest(const char* url, const std::map<std::string, std::string>& fields,
                             std::string* responseText, std::vector<unsigned char>* bytes);

    // Options from scripts, by libcurl option number: below 10000 a whole-text integer;
    // 10000-19999 a text, with 10023 appending one header line; 30000-39999 a 64-bit integer.
    // Options that take other pointers or callbacks, unknown numbers, texts that do not read
    // as the number asked for, and settings that would turn TLS verification off are refused
    // with a log line and not applied. True when every option was applied.
    bool setOPTs(const std::map<int, std::string>& options);

    // Hands the bytes left in the buffer to the write function. False when it fails.
    bool Flush();
    // Downloads to a file: the body starts at `resumeOffset` (a byte range from there to the
    // end) and the total time-out is removed, since a large file may take long.
    void setWriteFunc(WriteFunc func, int64_t resumeOffset, void* user);
    // Turns progress reports on, and with them the stall guard.
    void setProgressFunc(ProgressFunc func, void* user);
    // Called as the response text grows (a transfer into a response text only).
    void setTextFunc(TextFunc func, void* user);
    // The caller judges the HTTP status itself: a transfer without a libcurl error succeeds.
    void setAnyStatus(bool anyStatus) { m_anyStatus = anyStatus; }
    // KiB per second; 0 or less for no limit. Also valid from inside the progress function,
    // where it changes the limit of the running transfer.
    void setSpeedLimit(int kibPerSecond);
    // A DNS server list for name look-ups. A libcurl built without support for it logs and
    // goes on with the system's resolver.
    void setDNSServers(const char* servers);
    // Any thread: ends the running transfer at the next progress report; it then fails.
    void Cancel() { m_cancelled.store(true); }
    // Any thread may raise `flag` (owned by the caller, alive for the transfer); it acts as
    // Cancel.
    void setAbortFlag(const std::atomic<bool>* flag) { m_abortFlag = flag; }

    // The HTTP status of the last response (0 before any); valid inside the write function.
    long GetResponseCode() const;
    const std::string& GetErrorText() const { return m_errorText; }

private:
    static std::size_t _onWrite(char* data, std::size_t size, std::size_t count, void* self);
    static int _onProgress(void* self, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal,
                           int64_t uploadNow);
    bool applyOption(int option, const std::string& value);
    void releaseRequestParts();

    CURL* m_curl = nullptr;
    curl_mime* m_form = nullptr;
    bool m_formHasParts = false;
    bool m_formBroken = false;  // a file part could not be read: the request must not go out
    curl_slist* m_headers = nullptr;
    std::string m_errorText = "No Error";
    char m_errorBuffer[256];
    std::string* m_responseText = nullptr;
    std::vector<unsigned char>* m_bytes = nullptr;
    WriteFunc m_writeFunc = nullptr;
    void* m_writeUser = nullptr;
    bool m_writeFailed = false;
    TextFunc m_textFunc = nullptr;
    void* m_textUser = nullptr;
    bool m_anyStatus = false;
    ProgressFunc m_progressFunc = nullptr;
    void* m_progressUser = nullptr;
    int64_t m_previousReceived = 0;
    bool m_stalled = false;
    std::chrono::steady_clock::time_point m_stallBegan;
    std::string m_abortReason;
    std::atomic<bool> m_cancelled{false};
    const std::atomic<bool>* m_abortFlag = nullptr;
    bool m_performing = false;
    bool m_holdsGlobal = false;
    bool m_initialised = false;
};
