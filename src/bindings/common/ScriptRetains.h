#pragma once
// The references scripts hold of the 2D engine's reference-counted objects. A script gives
// back only what it took: each retain made from Lua is counted per object, and a release or
// autorelease beyond that count is refused, so the references the engine holds (a parent's,
// the autorelease pool's, the director's on its running scene) stay the engine's.
// Main thread only, like the objects' own counts.
#include <lua.hpp>

namespace e2d {
class Ref;
}

namespace zvb {

class ScriptRetains {
public:
    // One more reference held by the script.
    static void retain(e2d::Ref* object);
    // Gives one of the script's references back, at once or at the pool's next clear; false,
    // with nothing changed, when the script holds none of the object.
    static bool release(e2d::Ref* object);
    static bool autorelease(e2d::Ref* object);
    // The references the script holds of the object.
    static unsigned held(const e2d::Ref* object);

    // ui.Ref's release and autorelease with the generated bindings' method convention; a
    // give-back the script holds nothing for raises the unmatched-release error.
    static int luaRelease(lua_State* L);
    static int luaAutorelease(lua_State* L);
};

}  // namespace zvb
