/*
 * Turns the touch text into a list of touches, line by line, stopping at the first bad one. Each
 * line is split into words, then its frame, action, finger and position are checked in that order.
 * Touches stay in file order; the play loop sorts them by frame, keeping that order within a
 * frame.
 */
#include "player/TouchScript.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/android/java/MotionEventFake.h"
#include "player/PlayerOptions.h"

namespace {

bool parseCoordinate(const std::string& text, float* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "nan" and "inf", which the finite test refuses; the range keeps the
    // value well inside a float.
    if (!end || *end != '\0' || !std::isfinite(v) || v < -1e6 || v > 1e6) return false;
    *out = static_cast<float>(v);
    return true;
}

bool parseAction(const std::string& word, int* action) {
    using javaside::MotionEventFake;
    if (word == "down") *action = MotionEventFake::kDown;
    else if (word == "move") *action = MotionEventFake::kMove;
    else if (word == "up") *action = MotionEventFake::kUp;
    else if (word == "cancel") *action = MotionEventFake::kCancel;
    else return false;
    return true;
}

}  // namespace

bool parseTouchScript(const std::string& text, std::vector<ScriptedTouch>* touches, std::string* error) {
    touches->clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counts skipped lines too, so the number in a message matches the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string frame, action, finger, x, y, extra;
        if (!(words >> frame) || frame[0] == '#') continue;
        ScriptedTouch t{};
        // Exactly five words: a sixth, even a "#" remark at the end of the line, is refused.
        if (!(words >> action >> finger >> x >> y) || (words >> extra)) {
            *error = "line " + std::to_string(number) + ": expected 'FRAME ACTION FINGER X Y'";
            return false;
        }
        if (!parseBoundedInt(frame, 1, 1000000, &t.frame)) {
            *error = "line " + std::to_string(number) + ": frame '" + frame + "' is not from 1 to 1000000";
            return false;
        }
        if (!parseAction(action, &t.action)) {
            *error = "line " + std::to_string(number) + ": action '" + action + "' is not down, move, up or cancel";
            return false;
        }
        if (!parseBoundedInt(finger, 0, 31, &t.finger)) {
            *error = "line " + std::to_string(number) + ": finger '" + finger + "' is not from 0 to 31";
            return false;
        }
        if (!parseCoordinate(x, &t.x) || !parseCoordinate(y, &t.y)) {
            *error = "line " + std::to_string(number) + ": position '" + x + " " + y + "' is not two numbers";
            return false;
        }
        // Touches of good lines stay in the list when a later line fails, so only a true result
        // means it is complete.
        touches->push_back(t);
    }
    return true;
}
