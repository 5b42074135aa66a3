#pragma once
// The library's composition: the one place that knows every subsystem. Each subsystem above
// the script runtime puts its part into the tables the lower layers walk (the Lua state
// set-up's registration steps, the preloaded modules); this installs them all, bottom layer
// first. Loading the shared library does it before the Java side calls anything; a program
// that links the libraries (the player, a test that wants the whole set-up) calls it itself
// before the first Lua state is built. Calling it again changes nothing.
void installSubsystems();
