/*
 * Drains the command's standard output through a pipe before pclose() waits for it, then turns the
 * wait status into an exit code or -1.
 */
#include "support/ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace zvtest {

int runShell(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zvtest
