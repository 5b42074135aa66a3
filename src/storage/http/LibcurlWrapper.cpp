/*
 * Runs an HTTP request on a libcurl easy handle and turns the outcome into a bool and an error
 * text. Init makes the handle, the setters and AddFile prepare it, and SendRequest builds the
 * form, blocks in curl_easy_perform and then judges the status. During that call libcurl enters
 * _onWrite and _onProgress on the same thread, where received bytes, cancellation and the stall
 * guard meet the caller's functions. Form parts and header lines last for one request. With a
 * write function set, the caller ends with Flush to deliver the remaining bytes.
 */
#include "storage/http/LibcurlWrapper.h"

#include <curl/curl.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "platform/engine2d/base/DebugLog.h"

// The progress callback is declared with int64_t so the header needs no libcurl types.
static_assert(std::is_same<curl_off_t, int64_t>::value, "curl_off_t is a 64-bit integer");

namespace {

// libcurl's global state belongs to the whole process while wrappers live on several threads, so
// the first holder sets it up and the last one cleans it up.
std::mutex s_globalMutex;
int s_globalUsers = 0;

// Reads the whole text as a decimal integer (an optional sign, then digits only).
bool parseWholeInteger(const std::string& text, long long* out) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    // strtoll would skip leading blanks; this check refuses " 5".
    if (!(*begin == '-' || *begin == '+' || (*begin >= '0' && *begin <= '9'))) return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(begin, &end, 10);
    // errno catches a number out of range, end == begin a lone sign, *end a tail as in "12k", and
    // the length comparison a zero byte inside the text. *out stays untouched on failure.
    if (errno != 0 || end == begin || *end != '\0' || end != begin + text.size()) return false;
    *out = value;
    return true;
}

// Covers the certificate and host name checks for the server and for a proxy. It gets the parsed
// number, so "0", "+0" and "000" are the same to it.
bool turnsVerificationOff(int option, long long value) {
    switch (option) {
        case CURLOPT_SSL_VERIFYPEER:
        case CURLOPT_SSL_VERIFYHOST:
        case CURLOPT_PROXY_SSL_VERIFYPEER:
        case CURLOPT_PROXY_SSL_VERIFYHOST:
            return value == 0;
        default:
            return false;
    }
}

}  // namespace

void logHttpRequestFailure(const std::string& url, const std::string& error) {
    e2d::log("Failed to send http request to %s, error: %s\n", url.c_str(), error.c_str());
}

LibcurlWrapper::LibcurlWrapper() { m_errorBuffer[0] = '\0'; }

// The order matters: the lists go while the handle can still be told to forget them, and the hold
// on the global state goes last, after the handle that depends on it.
LibcurlWrapper::~LibcurlWrapper() {
    releaseRequestParts();
    if (m_curl) curl_easy_cleanup(m_curl);
    if (m_holdsGlobal) globalCleanup();
}

// The count rises only after a successful set-up, so after a failure the next caller tries again.
// Each true result needs one globalCleanup; Init notes it in m_holdsGlobal for the destructor.
bool LibcurlWrapper::globalInit() {
    std::lock_guard<std::mutex> lock(s_globalMutex);
    if (s_globalUsers == 0) {
        CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
        if (code != CURLE_OK) {
            e2d::log("LibcurlWrapper: global initialisation failed: %s", curl_easy_strerror(code));
            return false;
        }
    }
    ++s_globalUsers;
    return true;
}

void LibcurlWrapper::globalCleanup() {
    std::lock_guard<std::mutex> lock(s_globalMutex);
    if (s_globalUsers == 0) return;
    if (--s_globalUsers == 0) curl_global_cleanup();
}

// Once it has succeeded, a further call changes nothing, not even the timeouts. After a failure it
// may be called again, and a global hold already taken is reused instead of counted twice.
bool LibcurlWrapper::Init(int connectMs, int totalMs) {
    if (m_initialised) return true;
    // Holding the global set-up keeps curl_easy_init from doing it unguarded on this thread.
    if (!m_holdsGlobal) m_holdsGlobal = globalInit();
    m_curl = m_holdsGlobal ? curl_easy_init() : nullptr;
    if (!m_curl) {
        e2d::log("Curl initialization failed");
        m_errorText = "Curl initialization failed";
        return false;
    }
    // Without it the server may make us wait for a "100 Continue" before a post's body.
    m_headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    // Keeps libcurl from using signals for its timeouts, which does not work in a process with
    // several threads.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // Both limits depend on connectMs: (0, 0) leaves libcurl's own defaults, while (3000, 0)
    // allows 3 seconds to connect and sets no limit on the whole transfer.
    if (connectMs > 0) {
        curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs));
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, static_cast<long>(totalMs > 0 ? totalMs : 0));
        curl_easy_setopt(m_curl, CURLOPT_FORBID_REUSE, 1L);
    }
    m_initialised = true;
    return true;
}

// A refused option does not stop the others. They are applied in ascending order of option number,
// and false means at least one was left out.
bool LibcurlWrapper::setOPTs(const std::map<int, std::string>& options) {
    bool all = true;
    for (const auto& option : options) {
        if (!applyOption(option.first, option.second)) all = false;
    }
    return all;
}

// curl_easy_setopt is variadic, so the compiler cannot check that the argument has the C type the
// option expects. Each branch therefore asks both the number range and libcurl's own option table
// before it passes a long, a string or a curl_off_t.
bool LibcurlWrapper::applyOption(int option, const std::string& value) {
    if (!m_curl) return false;
    const curl_easyoption* known = curl_easy_option_by_id(static_cast<CURLoption>(option));
    if (!known) {
        e2d::log("LibcurlWrapper: option %d is unknown to this libcurl, not applied", option);
        return false;
    }
    CURLcode code = CURLE_OK;
    if (option > 0 && option < CURLOPTTYPE_OBJECTPOINT &&
        (known->type == CURLOT_LONG || known->type == CURLOT_VALUES)) {
        long long number = 0;
        // Where long has 32 bits, 3000000000 parses but does not fit, and the cast below would
        // change it.
        if (!parseWholeInteger(value, &number) || number < LONG_MIN || number > LONG_MAX) {
            e2d::log("LibcurlWrapper: option %d takes a number, \"%s\" is not one; not applied", option,
                     value.c_str());
            return false;
        }
        if (turnsVerificationOff(option, number)) {
            e2d::log("LibcurlWrapper: option %d would turn TLS verification off; refused", option);
            return false;
        }
        code = curl_easy_setopt(m_curl, static_cast<CURLoption>(option), static_cast<long>(number));
    } else if (option == CURLOPT_HTTPHEADER) {
        // The value is one whole header line, added to those already there, the Expect line from
        // Init included. On failure the old list is intact, so m_headers is replaced only once the
        // result is known.
        curl_slist* grown = curl_slist_append(m_headers, value.c_str());
        if (!grown) {
            e2d::log("LibcurlWrapper: no memory for the header \"%s\"", value.c_str());
            return false;
        }
        m_headers = grown;
        code = curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    } else if (option >= CURLOPTTYPE_OBJECTPOINT && option < CURLOPTTYPE_FUNCTIONPOINT &&
               known->type == CURLOT_STRING) {
        // libcurl copies string options, so the text need not outlive this call.
        code = curl_easy_setopt(m_curl, static_cast<CURLoption>(option), value.c_str());
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB && known->type == CURLOT_OFF_T) {
        long long number = 0;
        if (!parseWholeInteger(value, &number)) {
            e2d::log("LibcurlWrapper: option %d takes a number, \"%s\" is not one; not applied", option,
                     value.c_str());
            return false;
        }
        code = curl_easy_setopt(m_curl, static_cast<CURLoption>(option), static_cast<curl_off_t>(number));
    } else {
        // Callbacks, objects, lists and blobs: a script's text would be taken as a pointer.
        e2d::log("LibcurlWrapper: option %d (%s) does not take a text or a number; refused", option, known->name);
        return false;
    }
    if (code != CURLE_OK) {
        e2d::log("LibcurlWrapper: option %d (%s) = \"%s\" not applied: %s", option, known->name, value.c_str(),
                 curl_easy_strerror(code));
        return false;
    }
    return true;
}

bool LibcurlWrapper::AddFile(const char* path, const char* fieldName, const char* contentType) {
    if (!m_initialised) return false;
    e2d::log("Adding %s to form upload.", path ? path : "");
    if (!path || !fieldName) return false;
    // The form is made with its first part; SendRequest later adds the plain fields to the same
    // form, after the files.
    if (!m_form) m_form = curl_mime_init(m_curl);
    curl_mimepart* part = m_form ? curl_mime_addpart(m_form) : nullptr;
    if (!part) {
        e2d::log("LibcurlWrapper: no form part for %s", path);
        return false;
    }
    m_formHasParts = true;
    curl_mime_name(part, fieldName);
    curl_mime_type(part, contentType ? contentType : "application/octet-stream");
    // This checks the file and keeps its name. The content is read during the transfer, so the
    // file must stay in place until SendRequest returns.
    CURLcode code = curl_mime_filedata(part, path);
    if (code != CURLE_OK) {
        // The next request fails before anything is sent, rather than going out without the file.
        e2d::log("LibcurlWrapper: %s cannot be read for the form part %s: %s", path, fieldName,
                 curl_easy_strerror(code));
        m_formBroken = true;
        return false;
    }
    return true;
}

// Called after each transfer, on SendRequest's early failures and by the destructor; the pointers
// are reset so that a repeated call frees nothing twice. Headers go as well, so a later request on
// this wrapper starts without the lines given before.
void LibcurlWrapper::releaseRequestParts() {
    if (m_curl) {
        // The handle must not keep pointers to what is freed below.
        curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    }
    if (m_form) curl_mime_free(m_form);
    m_form = nullptr;
    m_formHasParts = false;
    m_formBroken = false;
    if (m_headers) curl_slist_free_all(m_headers);
    m_headers = nullptr;
}

// Blocks until the transfer ends. The body goes to responseText when that is given, otherwise to
// bytes; both are used from the callbacks and must outlive the call. What has arrived stays in
// them even when the result is false.
bool LibcurlWrapper::SendRequest(const char* url, const std::map<std::string, std::string>& fields,
                                 std::string* responseText, std::vector<unsigned char>* bytes) {
    if (!m_initialised) {
        m_errorText = "Curl initialization failed";
        return false;
    }
    if (m_formBroken) {
        m_errorText = "a file part of the form cannot be read";
        releaseRequestParts();
        return false;
    }
    curl_easy_setopt(m_curl, CURLOPT_URL, url ? url : "");
    for (const auto& field : fields) {
        if (!m_form) m_form = curl_mime_init(m_curl);
        curl_mimepart* part = m_form ? curl_mime_addpart(m_form) : nullptr;
        if (!part) {
            m_errorText = "no memory for a form part";
            releaseRequestParts();
            return false;
        }
        m_formHasParts = true;
        curl_mime_name(part, field.first.c_str());
        curl_mime_data(part, field.second.data(), field.second.size());
    }
    // Setting a form turns the request into a POST. A download has no parts, so the option stays
    // unset and the request remains a GET.
    if (m_formHasParts) curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, m_form);

    m_responseText = responseText;
    m_bytes = bytes;
    m_writeFailed = false;
    m_abortReason.clear();
    // libcurl need not write a text for every error, so an old one could otherwise be reported for
    // this request.
    m_errorBuffer[0] = '\0';
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &LibcurlWrapper::_onWrite);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    // Options given by scripts cannot take these back: no signals, and the progress
    // callback through which cancel, stall and stop reach the transfer.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &LibcurlWrapper::_onProgress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    m_stalled = false;
    m_previousReceived = 0;

    // Tells setSpeedLimit, when called from the progress function, that the handle is in use.
    m_performing = true;
    CURLcode code = curl_easy_perform(m_curl);
    m_performing = false;
    releaseRequestParts();

    if (code != CURLE_OK) {
        // An abort or failed write reaches us from libcurl only as a general callback error, so
        // the reason noted in the callback comes first.
        if (!m_abortReason.empty())
            m_errorText = m_abortReason;
        else if (m_writeFailed)
            m_errorText = "the received data could not be written";
        else if (m_errorBuffer[0])
            m_errorText = m_errorBuffer;
        else
            m_errorText = curl_easy_strerror(code);
        return false;
    }
    long status = GetResponseCode();
    // 206 is the normal answer to the range that setWriteFunc asks for. Redirects and error pages
    // count as failures unless setAnyStatus was used.
    if (!m_anyStatus && status != 200 && status != 206) {
        char text[64];
        std::snprintf(text, sizeof text, "HTTP response code %ld", status);
        m_errorText = text;
        return false;
    }
    return true;
}

// Returning anything other than n makes libcurl end the transfer with a write error; that is how
// both failure paths stop it.
std::size_t LibcurlWrapper::_onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    LibcurlWrapper* wrapper = static_cast<LibcurlWrapper*>(self);
    std::size_t n = size * count;
    // Nothing may unwind through libcurl's C frames.
    try {
        if (wrapper->m_responseText) {
            wrapper->m_responseText->append(data, n);
            if (wrapper->m_textFunc) wrapper->m_textFunc(*wrapper->m_responseText, wrapper->m_textUser);
        } else if (wrapper->m_bytes) {
            std::vector<unsigned char>& buffer = *wrapper->m_bytes;
            buffer.insert(buffer.end(), reinterpret_cast<unsigned char*>(data), reinterpret_cast<unsigned char*>(data) + n);
            // The piece is added before the test, so the write function gets slightly more than
            // the threshold, not a fixed size. Clearing keeps the capacity, so the caller's
            // reserved block is used again.
            if (wrapper->m_writeFunc && buffer.size() > kWriteThreshold) {
                if (!wrapper->m_writeFunc(buffer.data(), buffer.size(), wrapper->m_writeUser)) {
                    wrapper->m_writeFailed = true;
                    return 0;
                }
                buffer.clear();
            }
        }
    } catch (...) {
        wrapper->m_abortReason = "no memory for the received data";
        return 0;
    }
    return n;
}

// A result other than 0 aborts the transfer. Cancellation is tested first and works without a
// progress function; the stall guard below runs only when one is set.
int LibcurlWrapper::_onProgress(void* self, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal,
                                int64_t uploadNow) {
    (void)uploadTotal;
    (void)uploadNow;
    LibcurlWrapper* wrapper = static_cast<LibcurlWrapper*>(self);
    if (wrapper->m_cancelled.load() || (wrapper->m_abortFlag && wrapper->m_abortFlag->load())) {
        wrapper->m_abortReason = "the transfer was cancelled";
        return 1;
    }
    if (!wrapper->m_progressFunc) return 0;

    auto now = std::chrono::steady_clock::now();
    // The count starts at 0, so connecting and waiting for the first byte are timed too. The first
    // report without new bytes starts the clock: unchanged counts at 2.0, 4.0 and 7.1 seconds
    // abort at the third, 5.1 seconds after the first. Any new byte stops the clock.
    if (downloadNow == wrapper->m_previousReceived) {
        if (!wrapper->m_stalled) {
            wrapper->m_stalled = true;
            wrapper->m_stallBegan = now;
        } else if (std::chrono::duration_cast<std::chrono::milliseconds>(now - wrapper->m_stallBegan).count() >
                   kStallMs) {
            wrapper->m_abortReason = "nothing received for more than 5 seconds";
            return 1;
        }
    } else {
        wrapper->m_stalled = false;
        wrapper->m_previousReceived = downloadNow;
    }
    if (wrapper->m_progressFunc(wrapper->m_progressUser, downloadNow, downloadTotal) != 0) {
        wrapper->m_abortReason = "the transfer was aborted by its progress function";
        return 1;
    }
    return 0;
}

// Delivers what stayed below the threshold, so a body of 3 MiB reaches the write function only
// here. Call it after a successful SendRequest. The buffer is emptied even when the write fails,
// so the same bytes are not offered again.
bool LibcurlWrapper::Flush() {
    if (!m_writeFunc || !m_bytes || m_bytes->empty()) return true;
    bool ok = m_writeFunc(m_bytes->data(), m_bytes->size(), m_writeUser);
    m_bytes->clear();
    if (!ok) m_errorText = "the received data could not be written";
    return ok;
}

void LibcurlWrapper::setWriteFunc(WriteFunc func, int64_t resumeOffset, void* user) {
    m_writeFunc = func;
    m_writeUser = user;
    if (!m_curl) return;
    char range[32];
    // An open range: offset 1000 gives "1000-", from byte 1000 to the end, and 0 gives "0-", the
    // whole file. The server may still answer 200 with everything, which the write function has to
    // detect.
    std::snprintf(range, sizeof range, "%" PRId64 "-", resumeOffset < 0 ? int64_t(0) : resumeOffset);
    curl_easy_setopt(m_curl, CURLOPT_RANGE, range);
    // Lifts a total limit set by Init, since a large file may rightly take long.
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, 0L);
}

void LibcurlWrapper::setProgressFunc(ProgressFunc func, void* user) {
    m_progressFunc = func;
    m_progressUser = user;
}

// Takes effect only when SendRequest is given a responseText; the function then gets the whole
// text so far, not just the new piece.
void LibcurlWrapper::setTextFunc(TextFunc func, void* user) {
    m_textFunc = func;
    m_textUser = user;
}

// May be called from the progress function during a transfer: the rate is then changed and the
// buffer size left alone. 0 or less removes the limit. The cast comes before the multiplication,
// so a large int cannot overflow.
void LibcurlWrapper::setSpeedLimit(int kibPerSecond) {
    if (!m_curl) return;
    curl_off_t bytes = kibPerSecond > 0 ? static_cast<curl_off_t>(kibPerSecond) * 1024 : 0;
    curl_easy_setopt(m_curl, CURLOPT_MAX_RECV_SPEED_LARGE, bytes);
    if (m_performing) return;  // the read buffer of a running transfer must keep its size
    // libcurl checks the limit between rounds of up to 100 reads of its buffer, and a fast
    // link fills a whole round at once: with the default buffer a file of a few MiB would
    // arrive unthrottled. Smaller reads keep one round within about a quarter second's worth.
    long buffer = CURL_MAX_WRITE_SIZE;
    if (bytes > 0) {
        // At 1000 KiB per second this is 1024000 / 400 = 2560 bytes a read, and 100 reads make
        // 256000 bytes, a quarter second's worth. At 100 KiB the result of 256 is raised to 1024,
        // and from 6400 KiB upwards the default size is reached.
        curl_off_t quarter = bytes / (4 * 100);
        buffer = quarter < 1024 ? 1024 : (quarter > CURL_MAX_WRITE_SIZE ? CURL_MAX_WRITE_SIZE : long(quarter));
    }
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, buffer);
}

// An empty list is ignored and a refused one is only logged, so neither makes the request fail
// here.
void LibcurlWrapper::setDNSServers(const char* servers) {
    if (!m_curl || !servers || !*servers) return;
    CURLcode code = curl_easy_setopt(m_curl, CURLOPT_DNS_SERVERS, servers);
    if (code != CURLE_OK)
        e2d::log("LibcurlWrapper: DNS servers \"%s\" not used (%s); the system resolver answers", servers,
                 curl_easy_strerror(code));
}

// Gives 0 until a status has arrived. It also works during the transfer, which
// DownloadTask::onWrite relies on to judge the first piece.
long LibcurlWrapper::GetResponseCode() const {
    long status = 0;
    if (m_curl) curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}
