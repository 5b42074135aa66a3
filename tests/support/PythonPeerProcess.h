#pragma once
// A helper process (a Python script run by /usr/bin/python3) that a test talks to one
// line at a time over its standard input and output. Reads time out, so a peer that
// hangs fails the test instead of stalling it; the process is ended when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

namespace zvtest {

class PythonPeerProcess {
public:
    PythonPeerProcess() = default;
    ~PythonPeerProcess();
    PythonPeerProcess(const PythonPeerProcess&) = delete;
    PythonPeerProcess& operator=(const PythonPeerProcess&) = delete;

    // Starts /usr/bin/python3 script args...; false when it cannot be started.
    bool start(const std::string& script, const std::vector<std::string>& args);
    bool writeLine(const std::string& line);
    // The next output line without its line feed; false on time-out or end of output.
    bool readLine(std::string* line, int timeoutMs = 5000);
    // writeLine, then readLine; "" when no answer came.
    std::string call(const std::string& line, int timeoutMs = 5000);
    // Closes the peer's input and waits for it to end (killing it after a grace period).
    void stop();

private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::string pending_;
};

#ifdef ZV_SOURCE_DIR
// tests/script/<name> in the source tree (the test programs know where that is).
inline std::string scriptTestFile(const std::string& name) {
    return std::string(ZV_SOURCE_DIR) + "/tests/script/" + name;
}
#endif

}  // namespace zvtest
