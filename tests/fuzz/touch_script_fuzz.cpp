// The desktop player's touch file on outside bytes: a parse that succeeds gives touches
// within the ranges the format allows. The player's parts are a program's, not a library's,
// so their sources are compiled in here.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../src/player/PlayerOptions.cpp"
#include "../../src/player/TouchScript.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptedTouch> touches;
    std::string error;
    if (!parseTouchScript(text, &touches, &error)) {
        if (error.compare(0, 5, "line ") != 0) std::abort();
        return 0;
    }
    for (const ScriptedTouch& t : touches) {
        if (t.frame < 1 || t.frame > 1000000 || t.finger < 0 || t.finger > 31 || t.action < 0 || t.action > 3)
            std::abort();
        if (!std::isfinite(t.x) || !std::isfinite(t.y)) std::abort();
    }
    return 0;
}
