#pragma once
// The desktop player's command line. Every option value is checked: a value that is not a
// whole number in range, or a size that is not WIDTHxHEIGHT, is refused with a message that
// names the option.
#include <string>
#include <vector>

struct PlayerOptions {
    enum Mode { kPlay, kList, kHelp, kVersion };
    Mode mode = kPlay;
    std::string game;        // the game folder or package archive (the folder to list)
    int frames = 180;        // game frames, from the one in which the game's main runs
    int width = 1280;        // the surface
    int height = 720;
    int grantAfter = 0;      // permission polls answered "no" before "yes"; -1 never
    std::string screenshot;  // PNG of the last frame ("" none)
    std::vector<int> screenshotFrames;  // frames with a PNG of their own, ascending, each once
    std::string screenshotAt;           // the name those PNGs are named from
    std::string dataDir;     // the game's data folder ("" its default one)
    bool fresh = false;      // empty the data folder first
    std::string input;       // touches by frame ("" none)
    bool gles = true;        // the OpenGL ES device; false: the recording device
};

extern const char kPlayerUsage[];
extern const char kPlayerVersion[];

// Fills `options`; false with the reason in `error` (the caller prints it with the usage).
bool parsePlayerOptions(int argc, const char* const* argv, PlayerOptions* options, std::string* error);

// A whole number in [low, high] ("+" and "-" signs allowed, nothing else around it).
bool parseBoundedInt(const std::string& text, long low, long high, int* out);
// WIDTHxHEIGHT, each in [1, 8192].
bool parseSize(const std::string& text, int* width, int* height);
// F1,F2,...: frame numbers in [1, 1000000], sorted, each kept once.
bool parseFrameList(const std::string& text, std::vector<int>* frames);
// The PNG of frame `frame` for --screenshot-at FILE: FILE without a ".png" ending, then
// "-<frame>.png" (shot.png and frame 30 give shot-30.png).
std::string screenshotAtFile(const std::string& file, int frame);
