#pragma once
// What the navigation bindings record of their path results: the corner buffers too large
// for the stack go to the heap, and each is freed before the first result is pushed (a
// push calls Lua, which may raise). Tests read the counts. Main thread only.

// Heap buffers made since the start of the process.
int tbx_navigationHeapBuffersMade();
// Heap buffers held now: 0 whenever no path binding runs.
int tbx_navigationHeapBuffersHeld();
