#pragma once
// The player's touch input: a text file of touches by game frame, one a line:
//     FRAME ACTION FINGER X Y
// FRAME counts the game frames from 1 (the touch reaches the game before that frame),
// ACTION is down, move, up or cancel, FINGER a whole number from 0 to 31, X and Y view
// pixels with y growing downwards. Blank lines and lines starting with '#' are skipped.
#include <string>
#include <vector>

struct ScriptedTouch {
    int frame;
    int action;  // MotionEventFake's actions
    int finger;
    float x;
    float y;
};

// Parses the text; false with "line N: reason" in `error` for the first bad line.
bool parseTouchScript(const std::string& text, std::vector<ScriptedTouch>* touches, std::string* error);
