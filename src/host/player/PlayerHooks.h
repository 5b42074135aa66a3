#pragma once
// The system's hooks in the 3D runtime's Android player: the render call's life cycle (start,
// level load, frames), the start of the application (crash agent first, the thread name, the
// start-up key and the built-in data folder), the frame message to the UI layer, the pause
// routine, the resize, and the shutdown with its two messages to the UI layer. The runtime's
// own steps among them are the stand-in's (platform/runtime/player/PlayerShell.h).
//
// Everything runs on the Java render thread that calls the render native (named "ZorvMain").

// Behind nativeRender: the first call starts the application, the next loads level 0, every
// later one runs a frame while the player is running. False once the runtime was asked to quit.
bool ZorvPlayerLoop();

// Starts the application; a step that fails logs the runtime's line and ends the process with
// status 1.
void ZorvInitApplication();
// The start without graphics: the key of "engine.ini" in the parent of `dataFolder`, the mount
// of "assets/DataMini/" at the back of the 3D search table (read-only, keyed, in the
// application package), the check that "mainData" opens there, then the runtime's part.
// False, with "No mainData file was found, quitting player!\n", when it does not.
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* contentsFolder);
// Loads a level (level 0 at the start).
bool ZorvLoadApplication(int level);

// Behind nativePause (1) and nativeResume (0): the runtime's device services, then the pause
// routine with paused or running.
void ZorvPause(int paused);
// The runtime's pause routine with the UI layer's message as its last step: nothing when the
// state is unchanged, when pausing is asked while paused, or before the build settings are
// read; pausing is only recorded; paused and running send (0, 1, 0) and (0, 0, 0).
void PlayerPause(int state);

// Once initialised: the UI layer's resize message first, then the runtime's screen reaction.
void SetWidthAndHeight(int width, int height);

// The UI layer's frame message, which the runtime's frame sends between its fixed-step and
// GUI-event passes and its behaviour updates.
void PlayerLoopUiMessage();

// The UI layer's end message, then the runtime's clean-up with the player paused; a refused
// quit runs the player again. True when the runtime quit.
bool PlayerShutdown(bool forced);
// Behind nativeDone: once initialised, the forced shutdown, the runtime's global clean-up,
// the sensors, the player object's release, then the message that deletes the host; the
// flags go back.
void ZorvDeinitApplication();

bool IsPlayerInitialized();
bool IsFirstLevelLoaded();
// The thread that last called the render native (none before the first call).
bool IsRenderThread();

// Installs what the library's load puts in place below the host: the runtime's console into
// the Android log, the Lua state's set-up, the frame message, the UI layer's set-up, the Java
// screen-size query, the permission resolver and the runtime's serialized-file reading.
// Calling it again changes nothing.
void InstallPlayerHooks();

// Back to the state at load (tests).
void ResetPlayerHooks();
