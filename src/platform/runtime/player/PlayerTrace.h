#pragma once
// The player layer's trace: each step of its start, frame, pause and shutdown (the runtime's
// own and the hooks the system puts among them) adds one line, so the order of the steps can
// be read back. Tracing is off until switched on (tests and the desktop player's trace); the
// trace keeps its newest kMaxTraceLines lines. A listener sees each line as it is added.
// Main thread only.
#include <cstddef>
#include <string>
#include <vector>

namespace rt {

constexpr std::size_t kMaxTraceLines = 4096;

void SetPlayerTraceEnabled(bool enabled);
bool IsPlayerTraceEnabled();
// Adds a line when tracing is on.
void TracePlayerStep(const char* step);
void TracePlayerStepf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::vector<std::string> GetPlayerTrace();
void ClearPlayerTrace();

typedef void (*PlayerTraceListener)(const std::string& line);
void SetPlayerTraceListener(PlayerTraceListener listener);

}  // namespace rt
