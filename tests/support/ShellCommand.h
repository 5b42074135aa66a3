#pragma once
// Runs a command line through the shell for tests that drive the project's programs and
// outside tools.
#include <string>

namespace zvtest {

// Runs `command` with /bin/sh and waits for it; its standard output goes to *output when
// given (add " 2>&1" to the command for its errors too). Returns its exit code, -1 when it
// could not run or did not exit normally.
int runShell(const std::string& command, std::string* output = nullptr);

}  // namespace zvtest
