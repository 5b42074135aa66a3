/*
 * Runs work in a forked child, kills it after a delay and rebuilds from a pipe how far it got.
 * Each mark is five bytes, a letter and a little-endian flush number, and marks already written
 * stay readable after the child's death.
 */
#include "KilledChild.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace killfix {

void sendFlushMark(int fd, char what, uint32_t flushIndex) {
    unsigned char m[5] = {static_cast<unsigned char>(what)};
    for (int i = 0; i < 4; ++i) m[1 + i] = static_cast<unsigned char>(flushIndex >> (8 * i));
    ssize_t n = write(fd, m, sizeof m);
    (void)n;
}

bool runKilledChild(const std::function<void(int markFd)>& childMain, useconds_t delayMicros, FlushMarks* marks) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return false;
    }
    // Buffered output would otherwise be written twice, once by the child.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        childMain(fds[1]);
        _exit(0);
    }
    // While the parent held this write end open, the read loop below would never see end of file.
    close(fds[1]);
    usleep(delayMicros);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by SIGKILL does not count as exited, so this catches one that finished before
    // the kill.
    if (WIFEXITED(status)) {
        close(fds[0]);
        ADD_FAILURE() << "child stopped by itself with code " << WEXITSTATUS(status);
        return false;
    }
    *marks = FlushMarks();
    unsigned char m[5];
    while (read(fds[0], m, 5) == 5) {
        // Later marks overwrite earlier ones, leaving the last number of each sort.
        uint32_t k = uint32_t(m[1]) | uint32_t(m[2]) << 8 | uint32_t(m[3]) << 16 | uint32_t(m[4]) << 24;
        (m[0] == 'E' ? marks->completed : marks->begun) = k;
    }
    close(fds[0]);
    return true;
}

}  // namespace killfix
