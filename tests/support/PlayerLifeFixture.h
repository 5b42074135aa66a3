#pragma once
// A whole life of the player in the test's process: the fake Java world, the library's natives
// loaded through their load hook, the player activity's calls, and a game whose files the test
// gives (written as the application package's zip). Every process-wide state of the player
// road goes back to the start before and after each test.
//
// The timeline interleaves the player layer's trace ("onPalyerMessage(3, 0, 0)" once a frame,
// the runtime's steps) with the log: a script's log line appears as its text with tabs turned
// into spaces ("trace Update 3"), any other entry as its text.
#include <string>
#include <vector>

#include "platform/android/java/PlayerActivityFake.h"
#include "support/JavaWorldFixture.h"
#include "support/TestFiles.h"

namespace lifetest {

struct GameFile {
    std::string name;  // below the application package's "assets/"
    std::string bytes;
};

// "engine.ini", "DataMini/mainData" and "scripts/main.lua" whose life-cycle functions (main,
// onEnterFirstLevel, Update, Deactive, BeforeActive, onResize, Stop) each log "trace <name>"
// (Update with its count), and echo(text), which logs "trace echo <text>" and returns #text.
std::vector<GameFile> standardGame();
// The game with one file replaced or added (an empty text removes it).
std::vector<GameFile> withFile(std::vector<GameFile> game, const std::string& name, const std::string& bytes);

// Writes the application package zip; its path.
std::string writeGameApk(const testfiles::TempDir& dir, const std::vector<GameFile>& game);

// Every process-wide state the player road touches, back to the start.
void resetPlayerWorld();

class PlayerLifeTest : public jnitest::JavaWorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the natives and plays onCreate, onSurfaceChanged(width, height) and onResume.
    void start(const std::string& apk, int width = 800, int height = 480);
    // The two start-up render calls (the application's start, then level 0).
    void startRenders();
    void frames(int count);
    // The Java side's files folder is the test's scratch folder (SetUp does this; a test that
    // resets the player world between rounds does it again), so the user defaults and every
    // other writable file stay out of the current folder.
    void useScratchFolders();

    // Index of the first timeline entry containing `needle` at or after `from`; -1 if none.
    int find(const std::string& needle, int from = 0) const;
    int count(const std::string& needle) const;
    // Frame messages before timeline entry `index` (entries of the first game frame give 1).
    int frameOf(int index) const;

    testfiles::TempDir tmp;
    std::unique_ptr<javaside::PlayerActivityFake> activity;

public:
    static std::vector<std::string> timeline;
};

}  // namespace lifetest
