// ui.Data: the 2D data buffer, owned by its Lua value, with the voice conversion methods.
#include <cstdlib>
#include <cstring>

#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "host/VoiceConversion.h"
#include "platform/engine2d/base/Data.h"

namespace zvb {

namespace {

using e2d::Data;

int Data_new(lua_State* L) {
    const BindingInfo* info = currentBinding(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        logWrongArgs(info->type, argc, 0);
        return bindingFerror(L, info->binding);
    }
    tolua_pushusertype(L, new Data(), LuaType<Data>::name);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int Data_collect(lua_State* L) { return deleteCollected<Data>(L, LuaType<Data>::name); }

int Data_getSize(Data* d) { return static_cast<int>(d->getSize()); }

// Encodes the buffer's PCM in place; the AMR image (at least its 6-byte magic) becomes the
// content. The encoder writes max(size, 6) bytes, so a smaller block is grown first.
void Data_pcmToAmrEndode(Data* d) {
    const std::size_t size = d->getSize();
    if (size == 0 || !d->getBytes() || size > 0x7FFFFFFF) return;
    const std::size_t needed = size < 6 ? 6 : size;
    if (d->getCapacity() < needed) {
        auto* block = static_cast<unsigned char*>(std::malloc(needed));
        if (!block) return;
        std::memcpy(block, d->getBytes(), size);
        d->fastSet(block, size, needed);
    }
    char* bytes = reinterpret_cast<char*>(d->getBytes());
    const int amr = pcmToAmrEndode(bytes, static_cast<int>(size), bytes);
    d->setSize(static_cast<std::size_t>(amr));
}

// The buffer's AMR conversion to WAV does nothing.
void Data_AmrToWav(Data*) {}

}  // namespace

void registerUiLayerData(lua_State* L) {
    registerClass(L, classSpec<e2d::Data>("Data", "lua_uiLayer_Data_", Data_collect, false),
                  {
                      {"new", Data_new, "constructor", "class () -> ui.Data (Lua owns it); ui"},
                      {"clear", method<&Data::clear>},
                      {"getSize", method<&Data_getSize>},
                      {"isNull", method<&Data::isNull>},
                      {"pcmToAmrEndode", method<&Data_pcmToAmrEndode>},
                      {"AmrToWav", method<&Data_AmrToWav>},
                  });
}

}  // namespace zvb
