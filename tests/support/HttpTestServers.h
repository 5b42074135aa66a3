#pragma once
// HTTP servers for the transfer tests, on 127.0.0.1 only, with ports the kernel chooses:
// - NginxTestServer: the real nginx (/usr/sbin/nginx) in the foreground with every path
//   (config, pid, logs, temp folders, served files) in its own temporary folder. It serves
//   the folder's "www" over HTTP and over HTTPS with a certificate for 127.0.0.1 signed by a
//   CA made for the run with the openssl command. Its access log lines read
//   "<method> <uri> <status> range=<Range header> bytes=<body bytes sent>".
// - PythonHttpTestServer: tests/storage/http/http_test_server.py for what nginx cannot do
//   (ignored ranges, stalls, a multipart form endpoint that reports what it received).
// Both are stopped, and their folders removed, when the object goes.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/PythonPeerProcess.h"
#include "support/TestFiles.h"

namespace zvtest {

// Runs the program (argv[0] a full path) without a shell and waits for it; returns its exit
// status (-1 when it could not run). Its standard output goes to *output when given.
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// A free port on 127.0.0.1, as the kernel hands it out to a bind on port 0.
int kernelChosenPort();

// The bytes the Python server sends for a body of n bytes: byte i is (i * 131 + 17) % 251.
std::string patternBytes(std::size_t n);

// The text md5sum prints for the file (lower case), "" when it fails.
std::string md5sumOf(const std::string& path);

class NginxTestServer {
public:
    NginxTestServer() = default;
    ~NginxTestServer();
    NginxTestServer(const NginxTestServer&) = delete;
    NginxTestServer& operator=(const NginxTestServer&) = delete;

    // Makes the folder, the CA and certificate, and starts nginx; false (with the reason on
    // stderr) when any step fails.
    bool start();
    void stop();

    // Writes a file under www; returns its full path.
    std::string serve(const std::string& name, const std::string& bytes);
    std::string httpUrl(const std::string& name) const;
    std::string httpsUrl(const std::string& name) const;
    const std::string& caFile() const { return m_caFile; }
    const std::string& folder() const { return m_folder; }
    // The access-log lines so far.
    std::vector<std::string> accessLog() const;
    // Whether the access log gets this exact line within the time: nginx writes a request's
    // line after its response went out, so a client may look before it is there.
    bool waitForAccessLine(const std::string& line, int timeoutMs = 3000) const;

private:
    bool makeCertificates();
    bool writeConfig();
    bool launch();
    bool waitUntilListening();

    std::unique_ptr<testfiles::TempDir> m_dir;
    std::string m_folder;  // m_dir's path
    std::string m_caFile;
    int m_httpPort = 0;
    int m_httpsPort = 0;
    pid_t m_pid = -1;
};

class PythonHttpTestServer {
public:
    // `script` is the server's file (httpTestServerScript() in the tests).
    bool start(const std::string& script);
    void stop() { m_process.stop(); }
    std::string url(const std::string& path) const;
    int port() const { return m_port; }

private:
    PythonPeerProcess m_process;
    int m_port = 0;
};

#ifdef ZV_SOURCE_DIR
inline std::string httpTestServerScript() {
    return std::string(ZV_SOURCE_DIR) + "/tests/storage/http/http_test_server.py";
}
#endif

}  // namespace zvtest
