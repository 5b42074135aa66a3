/*
 * Collects trace lines in a bounded queue, with both trace functions passing through add once the
 * enabled flag lets them. Switching tracing off keeps the lines already collected.
 */
#include "platform/runtime/player/PlayerTrace.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace rt {

namespace {

bool s_enabled = false;
std::deque<std::string> s_lines;
PlayerTraceListener s_listener = nullptr;

void add(std::string line) {
    // The listener runs before the line is stored, so GetPlayerTrace called from it lacks that
    // line.
    if (s_listener) s_listener(line);
    s_lines.push_back(std::move(line));
    if (s_lines.size() > kMaxTraceLines) s_lines.pop_front();
}

}  // namespace

void SetPlayerTraceEnabled(bool enabled) { s_enabled = enabled; }
bool IsPlayerTraceEnabled() { return s_enabled; }

void TracePlayerStep(const char* step) {
    if (s_enabled && step) add(step);
}

void TracePlayerStepf(const char* format, ...) {
    if (!s_enabled) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    add(buffer);
}

std::vector<std::string> GetPlayerTrace() { return std::vector<std::string>(s_lines.begin(), s_lines.end()); }
void ClearPlayerTrace() { s_lines.clear(); }
void SetPlayerTraceListener(PlayerTraceListener listener) { s_listener = listener; }

}  // namespace rt
