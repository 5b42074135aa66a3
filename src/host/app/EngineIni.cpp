/*
 * Turns settings text in memory into start-up values by letting inih pull lines from a cursor
 * instead of a file. parseEngineIni starts the parse, readIniLine feeds it, and handleIniEntry
 * writes accepted entries straight into the caller's struct.
 */
#include "host/app/EngineIni.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <ini.h>

char* readIniLine(char* buffer, int size, void* stream) {
    const char** cursor = static_cast<const char**>(stream);
    if (!buffer || !cursor || !*cursor || size < 2) {
        if (buffer && size > 0) buffer[0] = '\0';
        return nullptr;
    }
    const char* p = *cursor;
    while (*p == '\r' || *p == '\n') ++p;
    int n = 0;
    // The bound keeps one byte for the NUL: with size 4, "abcdef" comes out as "abc" and then
    // "def".
    while (n < size - 1 && p[n] != '\0' && p[n] != '\n' && p[n] != '\r') {
        buffer[n] = p[n];
        ++n;
    }
    buffer[n] = '\0';
    *cursor = p + n;
    return n > 0 ? buffer : nullptr;
}

int iniLogLevel(const char* value) {
    if (!value) return 0;
    errno = 0;
    const long n = std::strtol(value, nullptr, 10);
    // Where long is wider than int the two checks hold the value; where both are equal, strtol has
    // already held it.
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

int handleIniEntry(void* settings, const char* section, const char* name, const char* value) {
    UiStartupSettings* s = static_cast<UiStartupSettings*>(settings);
    if (!s || !section || !name || std::strcmp(section, "system") != 0) return 0;
    if (std::strcmp(name, "log") == 0) {
        s->logLevel = iniLogLevel(value);
        return 1;
    }
    if (std::strcmp(name, "format") == 0) {
        const char* v = value ? value : "";
        // Flags are only added, never cleared: "etc,dds" on a start value of 0 gives 0x180.
        if (std::strstr(v, "etc")) s->textureFormatFlags |= kTextureFormatEtc;
        if (std::strstr(v, "pvr")) s->textureFormatFlags |= kTextureFormatPvr;
        if (std::strstr(v, "dds")) s->textureFormatFlags |= kTextureFormatDds;
        return 1;
    }
    return 0;
}

int parseEngineIni(const char* text, UiStartupSettings* settings) {
    if (!text || !settings) return 0;
    const char* cursor = text;
    return ini_parse_stream(readIniLine, &cursor, handleIniEntry, settings);
}
