#pragma once
// What every fuzz target shares: a scratch folder of its own process (on a memory file
// system when there is one), whole-file writes, quiet logs, and a check that stops the run
// when an invariant of the code under test breaks (libFuzzer then keeps the input).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvfuzz {

// Called first by every target (idempotent): turns the log echo off and makes the folder.
void init();
// The process's scratch folder, ending with '/'; removed when the process ends normally.
const std::string& scratch();
// scratch() + relative.
std::string scratchFile(const std::string& relative);

bool writeFile(const std::string& path, const uint8_t* data, std::size_t size);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool readFile(const std::string& path, std::vector<uint8_t>* bytes);
// Removes a folder and everything below it.
void removeTree(const std::string& path);
// Drops the log entries the last input made, so a long run stays small.
void clearLogs();

// Reports the broken invariant and aborts: libFuzzer records the input as a crash.
[[noreturn]] void fail(const char* file, int line, const char* what);

// Reads little-endian values from the front of an input, then hands out the rest.
class InputReader {
public:
    InputReader(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t u16() { return uint32_t(byte()) | uint32_t(byte()) << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
    // The next n bytes (fewer at the end).
    std::vector<uint8_t> take(std::size_t n) {
        n = n < m_size - m_pos ? n : m_size - m_pos;
        std::vector<uint8_t> out(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
        return out;
    }
    std::vector<uint8_t> rest() { return take(m_size - m_pos); }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace zvfuzz

#define ZV_FUZZ_CHECK(condition)                                    \
    do {                                                            \
        if (!(condition)) ::zvfuzz::fail(__FILE__, __LINE__, #condition); \
    } while (0)
