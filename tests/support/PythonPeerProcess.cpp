/*
 * Runs a Python script as a child process, with one pipe into its standard input and another from
 * its standard output. Both descriptors are -1 before a successful start and again after stop, and
 * writeLine refuses to write in that state. Bytes read past one line feed stay in pending_ for the
 * next readLine, so call returns the oldest unread line, whichever request produced it.
 */
#include "support/PythonPeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace zvtest {

PythonPeerProcess::~PythonPeerProcess() { stop(); }

bool PythonPeerProcess::start(const std::string& script, const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    // Close-on-exec keeps the script from inheriting the parent's pipe ends. If it held a write
    // end of its own input, closing toPeer_ would never give it end of file.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    std::vector<std::string> words{"/usr/bin/python3", "-u", script};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of words, so words must not change or go away before execv.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process. The
        // parent's start still returns true here, and the failure shows up as end of output.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid_ < 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    toPeer_ = in[1];
    fromPeer_ = out[0];
    return true;
}

bool PythonPeerProcess::writeLine(const std::string& line) {
    if (toPeer_ < 0) return false;
    std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(toPeer_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool PythonPeerProcess::readLine(std::string* line, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            *line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        if (fromPeer_ < 0) return false;
        // The wait is worked out again from one fixed deadline, so output trickling in without a
        // line feed can't extend it. The cast truncates: 0.7 ms left counts as 0 and times out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fromPeer_, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        ssize_t n = read(fromPeer_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

std::string PythonPeerProcess::call(const std::string& line, int timeoutMs) {
    std::string answer;
    if (!writeLine(line) || !readLine(&answer, timeoutMs)) return "";
    return answer;
}

void PythonPeerProcess::stop() {
    // Closing the input first lets a script that reads until end of file finish by itself within
    // the grace period.
    if (toPeer_ >= 0) {
        close(toPeer_);
        toPeer_ = -1;
    }
    if (pid_ > 0) {
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 200 && !ended; ++i) {  // up to 2 s for the script to finish
            ended = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (fromPeer_ >= 0) {
        close(fromPeer_);
        fromPeer_ = -1;
    }
}

}  // namespace zvtest
