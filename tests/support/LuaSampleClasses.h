#pragma once
// A small set of classes bound through the class runtime, for tests of it and of what is
// built on it. Objects live in a native table and reach Lua as object-index userdata.
//
//   Shape           base class: method Describe(), read-only property kind, property tag,
//                   ".geti" (obj[k] gives k * 10), property failing (raises through the
//                   guard after its C++ locals are gone)
//   Circle : Shape  New(r) / Circle(r), property radius, method Area()
//   Grid            New(), ".geti" / ".seti" over a native map
//   Abstract        no New
//   Clock           static class: property frame (counts reads), property scale, Reset()
//   Mode            enumeration: Fast = 1, Slow = 2, Dynamic from a getter (counts reads)
#include <lua.hpp>

#include <cstdint>
#include <string>

namespace zvtest {

struct SampleCounters {
    int liveGuards = 0;     // C++ objects alive inside the failing getter
    int dynamicReads = 0;   // calls of Mode.Dynamic's getter
    int frameReads = 0;     // calls of Clock.frame's getter
    double clockScale = 1;  // last value written to Clock.scale
};

// Registers the classes as globals and clears the object table and the counters.
void registerSampleClasses(lua_State* L);
SampleCounters& sampleCounters();
int sampleClassRef(const std::string& className);  // "Shape", "Circle", "Grid", "Abstract"

// Makes a native object of the class and pushes its userdata; returns its index.
int32_t pushSampleObject(lua_State* L, const std::string& className, double radius = 0);
// What a released native object looks like from Lua: its userdata's index becomes 1.
void releaseSampleObject(lua_State* L, int32_t index);

}  // namespace zvtest
