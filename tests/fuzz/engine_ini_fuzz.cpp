// "engine.ini" of outside bytes through the UI launch's reader: the line reader with the
// buffer size the first byte picks (it must never write past that size, must move forward and
// must end), then the whole INI parse into the start-up settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/app/EngineIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int bufferSize = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // A buffer of exactly the size the reader is told, so a write past it is seen.
    std::vector<char> buffer(bufferSize > 0 ? bufferSize : 1);
    const char* cursor = text.c_str();
    for (std::size_t steps = 0; readIniLine(buffer.data(), bufferSize, &cursor); ++steps) {
        if (std::strlen(buffer.data()) + 1 > static_cast<std::size_t>(bufferSize)) std::abort();
        if (cursor > text.c_str() + text.size() || steps > text.size()) std::abort();
    }

    UiStartupSettings settings;
    parseEngineIni(text.c_str(), &settings);
    return 0;
}
