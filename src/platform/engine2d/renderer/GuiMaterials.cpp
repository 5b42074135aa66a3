#include "platform/engine2d/renderer/GuiMaterials.h"

namespace e2d {

GuiMaterials& guiMaterials() {
    static GuiMaterials materials;
    return materials;
}

}  // namespace e2d
