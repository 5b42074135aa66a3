/*
 * Turns the command line into a PlayerOptions in one pass over the arguments, stopping with a
 * message at the first thing wrong. The pass fills a local copy, and the caller's struct is
 * assigned only on success, so a refused line leaves it untouched. Helpers split an option from
 * its value and check numbers, sizes and frame lists. Rules that join two options are checked
 * after the pass, when their order no longer matters. The touch script parser and the play loop
 * use some of these helpers too.
 */
#include "player/PlayerOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

const char kPlayerUsage[] =
    "usage: zorv_player [options] <game folder | package archive>\n"
    "       zorv_player --list <folder>\n"
    "\n"
    "Plays the game as the Java activity would: the library's natives are loaded, the game's\n"
    "files become the application package, and the activity's calls run frame by frame on a\n"
    "virtual clock (60 frames a second), with a pause and resume halfway and a resize notice\n"
    "at three quarters, then the game ends.\n"
    "\n"
    "  --frames N          game frames to play, counted from the one in which the game's\n"
    "                      main runs (default 180); a game that never starts is an error\n"
    "  --size WxH          the surface in pixels (default 1280x720)\n"
    "  --grant-after K     permission polls answered no before yes; 'never' keeps the UI\n"
    "                      layer off, so the game never starts (default 0)\n"
    "  --screenshot FILE   a PNG of the last frame (needs --gfx gles)\n"
    "  --screenshot-at F1,F2,... FILE\n"
    "                      a PNG of each frame listed, FILE without '.png' then '-F.png'\n"
    "                      (shot.png: shot-F1.png, shot-F2.png ...; needs --gfx gles)\n"
    "  --data DIR          the game's data folder, kept across runs (the writable and\n"
    "                      persistent paths: the user defaults, the game's own files);\n"
    "                      default $XDG_DATA_HOME or ~/.local/share, then\n"
    "                      zorv_player/<game name>\n"
    "  --fresh             start from an empty data folder (only one the player made)\n"
    "  --input FILE        touches by frame: lines 'FRAME down|move|up|cancel FINGER X Y'\n"
    "  --gfx gles|record   draw with OpenGL ES (Mesa, headless) or only record the calls\n"
    "                      (default gles)\n"
    "  --list <folder>     print each file's name hash and MD5 digest\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 played, 1 the game failed (a Lua call raised an error, the game could\n"
    "not start or its main never ran, a screenshot could not be written), 2 wrong usage.\n";

const char kPlayerVersion[] = "zorv_player 1.0\n";

bool parseBoundedInt(const std::string& text, long low, long high, int* out) {
    // strtol skips leading white space and turns an empty string into 0 without complaint, so both
    // are refused by hand.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    // strtol sets errno on overflow but does not clear it, so a stale value would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The end pointer must reach the terminator, which refuses "12a" and also "abc", where nothing
    // was read. The range test comes before the cast, so with bounds that fit an int nothing is
    // cut off.
    if (errno != 0 || !end || *end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

bool parseSize(const std::string& text, int* width, int* height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    // Splits at the first x: "1280x720" gives "1280" and "720", while "1x2x3" leaves "2x3", which
    // the number check refuses.
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    // parseBoundedInt would take "+640", so signs are refused here.
    if (w.empty() || h.empty() || w[0] == '+' || w[0] == '-' || h[0] == '+' || h[0] == '-') return false;
    return parseBoundedInt(w, 1, 8192, width) && parseBoundedInt(h, 1, 8192, height);
}

bool parseFrameList(const std::string& text, std::vector<int>* frames) {
    std::vector<int> list;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        // A doubled or trailing comma yields an empty item, so "10,,20" and "10," fail. After a
        // trailing comma `from` equals the length, which substr still accepts.
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        int frame = 0;
        if (item.empty() || item[0] == '+' || item[0] == '-' || !parseBoundedInt(item, 1, 1000000, &frame))
            return false;
        list.push_back(frame);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // unique drops only neighbours that are equal, so the sort must come first: "30,10,30" becomes
    // 10, 30. The order also matters later: parsePlayerOptions takes back() as the largest, and
    // the play loop walks the list forwards with one index.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    *frames = list;
    return true;
}

std::string screenshotAtFile(const std::string& file, int frame) {
    std::string stem = file;
    // The ending is cut in any letter case, so "Shot.PNG" and frame 30 give "Shot-30.png". A name
    // of just ".png" is kept whole, as cutting it would leave no stem.
    if (stem.size() > 4) {
        std::string end = stem.substr(stem.size() - 4);
        for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (end == ".png") stem.erase(stem.size() - 4);
    }
    return stem + "-" + std::to_string(frame) + ".png";
}

namespace {

// "--name value" or "--name=value": the value, or false when there is none.
bool takeValue(int argc, const char* const* argv, int* i, const std::string& arg, const std::string& name,
               std::string* value, bool* matched) {
    *matched = false;
    // False means only that the option was named and no word follows it. True with `matched` false
    // means another option, so callers test both.
    if (arg == name) {
        *matched = true;
        // The next word is taken whatever it looks like, even with a leading dash, and `i` moves
        // onto it so the caller's loop steps past it.
        if (*i + 1 >= argc) return false;
        *value = argv[++*i];
        return true;
    }
    // The "=" is part of the comparison, so "--screenshot-at=5" is not mistaken for
    // "--screenshot". Nothing after it gives an empty value, left to the caller's checks.
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        *matched = true;
        *value = arg.substr(name.size() + 1);
        return true;
    }
    return true;
}

}  // namespace

bool parsePlayerOptions(int argc, const char* const* argv, PlayerOptions* options, std::string* error) {
    PlayerOptions o;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (!o.game.empty()) {
                *error = "more than one game given: " + o.game + " and " + arg;
                return false;
            }
            o.game = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help and version end the parse at once: later arguments go unchecked and no game is
        // needed, but an error earlier in the line still wins.
        if (arg == "--help" || arg == "-h") {
            o.mode = PlayerOptions::kHelp;
            *options = o;
            return true;
        }
        if (arg == "--version") {
            o.mode = PlayerOptions::kVersion;
            *options = o;
            return true;
        }
        if (arg == "--list") {
            o.mode = PlayerOptions::kList;
            continue;
        }
        if (arg == "--fresh") {
            o.fresh = true;
            continue;
        }
        std::string value;
        bool matched = false;
        // Two values: the frames, then the file.
        static const char kFrameListWhat[] = "frame numbers from 1 to 1000000 joined by commas, then a file name";
        if (!takeValue(argc, argv, &i, arg, "--screenshot-at", &value, &matched)) {
            *error = std::string("--screenshot-at needs two values: ") + kFrameListWhat;
            return false;
        }
        if (matched) {
            if (!parseFrameList(value, &o.screenshotFrames)) {
                *error = "--screenshot-at '" + value + "': expected " + kFrameListWhat;
                return false;
            }
            // `i` stands on the frame list here, or on the option itself in the "=" form; either
            // way the file is the next word.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                *error = std::string("--screenshot-at ") + value + " needs a file name after the frames";
                return false;
            }
            o.screenshotAt = argv[++i];
            continue;
        }
        struct Valued {
            const char* name;
            const char* what;
        };
        // The name also selects a branch below. An entry without a branch would be accepted and
        // its value dropped, since `ok` starts true.
        static const Valued kValued[] = {
            {"--frames", "a whole number from 1 to 1000000"},
            {"--size", "WIDTHxHEIGHT, each from 1 to 8192"},
            {"--grant-after", "a whole number from 0 to 1000000, or 'never'"},
            {"--screenshot", "a file name"},
            {"--input", "a file name"},
            {"--gfx", "gles or record"},
            {"--data", "a folder name"},
        };
        bool known = false;
        for (const Valued& v : kValued) {
            if (!takeValue(argc, argv, &i, arg, v.name, &value, &matched)) {
                *error = std::string(v.name) + " needs a value: " + v.what;
                return false;
            }
            if (!matched) continue;
            known = true;
            bool ok = true;
            const std::string name = v.name;
            if (name == "--frames") {
                ok = parseBoundedInt(value, 1, 1000000, &o.frames);
            } else if (name == "--size") {
                ok = parseSize(value, &o.width, &o.height);
            } else if (name == "--grant-after") {
                if (value == "never") {
                    // -1 is outside the range a number may take here, so it cannot be typed as
                    // one.
                    o.grantAfter = -1;
                } else {
                    ok = parseBoundedInt(value, 0, 1000000, &o.grantAfter);
                }
            } else if (name == "--screenshot") {
                ok = !value.empty();
                o.screenshot = value;
            } else if (name == "--input") {
                ok = !value.empty();
                o.input = value;
            } else if (name == "--data") {
                ok = !value.empty();
                o.dataDir = value;
            } else if (name == "--gfx") {
                ok = value == "gles" || value == "record";
                o.gles = value == "gles";
            }
            if (!ok) {
                *error = std::string(v.name) + " '" + value + "': expected " + v.what;
                return false;
            }
            break;
        }
        if (!known) {
            *error = "unknown option " + arg;
            return false;
        }
    }
    if (o.game.empty()) {
        *error = o.mode == PlayerOptions::kList ? "--list needs a folder" : "no game given";
        return false;
    }
    // Checked after the loop, so "--gfx record" may stand before or after the screenshot option.
    if (!o.screenshot.empty() && !o.gles) {
        *error = "--screenshot needs --gfx gles: the recording device has no pixels";
        return false;
    }
    if (!o.screenshotAt.empty() && !o.gles) {
        *error = "--screenshot-at needs --gfx gles: the recording device has no pixels";
        return false;
    }
    // The list is ascending, so its last entry stands for all of them. With the default 180
    // frames, "--screenshot-at 60,200 shot.png" is refused because of 200.
    if (!o.screenshotFrames.empty() && o.screenshotFrames.back() > o.frames) {
        *error = "--screenshot-at: frame " + std::to_string(o.screenshotFrames.back()) + " comes after the last of " +
                 std::to_string(o.frames) + " frames (--frames)";
        return false;
    }
    *options = o;
    return true;
}
