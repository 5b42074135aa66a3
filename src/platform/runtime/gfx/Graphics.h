#pragma once
// Full-screen blits and the state of immediate drawing from scripts. Main thread only.
//
// A blit draws a quad over the whole destination (a render texture, or the device's own
// target for none) through a material: with `bindSource` the source becomes the material's
// "_MainTex" first; pass -1 draws every pass of the material, another pass outside the
// material's passes logs "Invalid pass number for Graphics.Blit" and draws nothing. The plain
// blit copies through the runtime's "Hidden/BlitCopy" material. Depth is neither tested nor
// written, and the device's matrices, viewport and target are back as they were afterwards.
#include <vector>

namespace rt {

class Material;
class RenderTexture;
class Shader;
class Texture;
struct ChannelAssigns;

void Blit(Texture* source, RenderTexture* dest);
void Blit(Texture* source, RenderTexture* dest, Material* material, int pass, bool bindSource);

// Every blit of the process, for tests (instance ids, 0 for none).
struct BlitRecord {
    int sourceID;
    int destID;
    int materialID;
    int pass;
    bool bindSource;
};
const std::vector<BlitRecord>& GetBlitRecords();
void ClearBlitRecords();

// The shader and vertex channels (a copy; null for none) of the last pass a script set for
// immediate drawing.
void SetScriptingShader(Shader* shader);
Shader* GetScriptingShader();
void SetScriptingChannels(const ChannelAssigns* channels);
const ChannelAssigns* GetScriptingChannels();

}  // namespace rt
