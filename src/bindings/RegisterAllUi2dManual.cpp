// The hand-written methods of the system's 2D classes: the resource service's, the particle
// system's, the sprite animation's handlers, the UI sprite's createWithData and the game
// scene's cull mask.
#include "bindings/BindingsRegistrations.h"

#include "bindings/ui2d/Ui2dClasses.h"

int register_all_ui2d_manual(lua_State* L) {
    zvb::registerUi2dManualResService(L);
    if (lua_CFunction particles = zvb::particleBindings().registerManual) particles(L);
    zvb::registerUi2dManualZspriteUsers(L);
    zvb::registerUi2dManualGameScene(L);
    return 0;
}
