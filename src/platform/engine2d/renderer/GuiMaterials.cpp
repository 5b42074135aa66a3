/*
 * Defines the one material table that guiMaterials() returns to its callers.
 */
#include "platform/engine2d/renderer/GuiMaterials.h"

namespace e2d {

GuiMaterials g_guiMaterials;

}  // namespace e2d
