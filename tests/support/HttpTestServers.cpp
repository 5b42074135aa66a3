/*
 * Runs HTTP servers as child processes and holds the small process helpers they rest on. Starting
 * nginx goes from a temporary folder through certificates to a loop that picks two ports, writes
 * them into the config, forks the server and polls until both accept. m_pid tells whether a child
 * has to be ended, and is reset once the child is reaped. Files can be served only after the start
 * has made the folder. The Python server instead reports its port on its first output line.
 */
#include "support/HttpTestServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/runtime/files/FileLayer.h"

namespace zvtest {

namespace {

// Makes a full TCP connection over loopback and drops it at once, so true means some process
// listens on that port.
bool canConnect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

}  // namespace

int runProgram(const std::vector<std::string>& args, std::string* output) {
    int out[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    std::vector<std::string> words(args);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);  // openssl chatters on stderr
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and buffered output the
        // child copied from its parent; 127 becomes the result.
        _exit(127);
    }
    // The parent's write end has to go before the reading starts, or read would never report the
    // end of the output.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block,
    // and waitpid with it.
    for (;;) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int kernelChosenPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    socklen_t length = sizeof address;
    // Port 0 makes the kernel pick, and getsockname reads the choice back. The socket is closed
    // before returning, so the port is not reserved.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

std::string patternBytes(std::size_t n) {
    std::string bytes(n, '\0');
    // For example, bytes 0, 1 and 2 are 17, 148 and 28 (279 % 251).
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + 17) % 251);
    return bytes;
}

std::string md5sumOf(const std::string& path) {
    std::string output;
    // md5sum prints the 32 hex digits ahead of the file name, so shorter output counts as a
    // failure.
    if (runProgram({"/usr/bin/md5sum", path}, &output) != 0 || output.size() < 32) return std::string();
    return output.substr(0, 32);
}

// ---------------------------------------------------------------------------------------

NginxTestServer::~NginxTestServer() { stop(); }

bool NginxTestServer::start() {
    m_dir.reset(new testfiles::TempDir("zv_nginx"));
    m_folder = m_dir->path();
    for (const char* sub : {"/www", "/tmp"}) rt::CreateDirectory(m_folder + sub);
    if (!makeCertificates()) {
        std::fprintf(stderr, "NginxTestServer: the certificates could not be made\n");
        return false;
    }
    // A port the kernel chose can be taken by someone else before nginx binds it: try again
    // with new ones then.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_httpPort = kernelChosenPort();
        m_httpsPort = kernelChosenPort();
        // The first port is released before the second is asked for, so both calls can return the
        // same one; that uses up an attempt.
        if (m_httpPort == 0 || m_httpsPort == 0 || m_httpPort == m_httpsPort) continue;
        if (!writeConfig() || !launch()) return false;
        if (waitUntilListening()) return true;
        // Ends an nginx that still runs without listening; one that exited was already reaped by
        // the wait.
        stop();
    }
    std::fprintf(stderr, "NginxTestServer: nginx did not start; see %s/error.log\n", m_folder.c_str());
    return false;
}

bool NginxTestServer::makeCertificates() {
    const std::string& d = m_folder;
    m_caFile = d + "/ca.crt";
    const std::string openssl = "/usr/bin/openssl";
    if (runProgram({openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", d + "/ca.key", "-out", m_caFile, "-days", "2", "-subj", "/CN=Zorvane Test CA",
                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                    "keyUsage=critical,keyCertSign,cRLSign"}) != 0)
        return false;
    if (runProgram({openssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"}) != 0)
        return false;
    // Clients that check a certificate against an IP address look for it in subjectAltName, so the
    // common name alone would not do.
    if (!testfiles::writeFileText(d + "/server.ext",
                   "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                   "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n"))
        return false;
    return runProgram({openssl, "x509", "-req", "-in", d + "/server.csr", "-CA", m_caFile, "-CAkey", d + "/ca.key",
                       "-CAcreateserial", "-out", d + "/server.crt", "-days", "2", "-extfile",
                       d + "/server.ext"}) == 0;
}

bool NginxTestServer::writeConfig() {
    const std::string& d = m_folder;
    std::ostringstream c;
    // With no daemon or master process, the forked child itself is the server, so m_pid is the
    // process to signal and wait for.
    c << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
      << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log warn;\n"
      << "events { worker_connections 128; }\n"
      << "http {\n"
      << "  default_type application/octet-stream;\n  types { }\n"
      << "  log_format zv '$request_method $uri $status range=$http_range bytes=$body_bytes_sent';\n"
      << "  access_log " << d << "/access.log zv;\n"
      << "  client_body_temp_path " << d << "/tmp/body;\n  proxy_temp_path " << d << "/tmp/proxy;\n"
      << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
      << "  scgi_temp_path " << d << "/tmp/scgi;\n"
      << "  server { listen 127.0.0.1:" << m_httpPort << "; root " << d << "/www; }\n"
      << "  server { listen 127.0.0.1:" << m_httpsPort << " ssl; root " << d << "/www;\n"
      << "    ssl_certificate " << d << "/server.crt; ssl_certificate_key " << d << "/server.key; }\n"
      << "}\n";
    return testfiles::writeFileText(d + "/nginx.conf", c.str());
}

bool NginxTestServer::launch() {
    std::vector<std::string> words{"/usr/sbin/nginx", "-p", m_folder + "/", "-e", m_folder + "/error.log",
                                   "-c", m_folder + "/nginx.conf"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Says only that the fork worked. A failed execv shows up later, when the wait finds the child
    // gone.
    return m_pid > 0;
}

bool NginxTestServer::waitUntilListening() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // This call reaps an ended child, so the id is cleared: stop() must not signal a number
        // the system may have reused.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;  // ended: most likely a port was taken
            return false;
        }
        if (canConnect(m_httpPort) && canConnect(m_httpsPort)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void NginxTestServer::stop() {
    // Nothing to do before a start or after an earlier stop, so the destructor can call this
    // again.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // SIGTERM gets 5 seconds to work; after that SIGKILL ends the child and a blocking wait
    // collects it.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
}

std::string NginxTestServer::serve(const std::string& name, const std::string& bytes) {
    std::string path = m_folder + "/www/" + name;
    // An empty string tells the caller that the write failed.
    return testfiles::writeFileText(path, bytes) ? path : std::string();
}

std::string NginxTestServer::httpUrl(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(m_httpPort) + "/" + name;
}

std::string NginxTestServer::httpsUrl(const std::string& name) const {
    return "https://127.0.0.1:" + std::to_string(m_httpsPort) + "/" + name;
}

std::vector<std::string> NginxTestServer::accessLog() const {
    std::vector<std::string> lines;
    std::ifstream in(m_folder + "/access.log");
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

bool NginxTestServer::waitForAccessLine(const std::string& line, int timeoutMs) const {
    // The first look comes before any sleep, so a timeout of 0 still checks once and 20 gives
    // three looks. Only the sleeps are counted, not the time spent reading the log.
    for (int waited = 0;; waited += 10) {
        std::vector<std::string> lines = accessLog();
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
        if (waited >= timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ---------------------------------------------------------------------------------------

bool PythonHttpTestServer::start(const std::string& script) {
    // The script must announce itself first: from "PORT 8123", atoi reads 8123 at offset 5. Text
    // that is no number gives 0, which fails the start.
    if (!m_process.start(script, {})) return false;
    std::string line;
    if (!m_process.readLine(&line, 10000) || line.compare(0, 5, "PORT ") != 0) return false;
    m_port = std::atoi(line.c_str() + 5);
    return m_port > 0;
}

std::string PythonHttpTestServer::url(const std::string& path) const {
    // The path has to bring its own leading slash, unlike the names given to httpUrl.
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

}  // namespace zvtest
