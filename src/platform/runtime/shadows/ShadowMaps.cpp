/*
 * Draws the depth of the shadow casters into a temporary render texture as one light sees them.
 * RenderShadowMap drives the work: it picks the size, fits a view and projection to the given
 * bounds, takes the texture, then draws each accepted renderer and hands the result over. The
 * caster rule and the map rules are file-wide state read at each call, so they have to be
 * installed beforehand to have an effect. The caster rule acts through
 * PrepareShadowCullingParameters, whose result the caller passes in.
 */
#include "platform/runtime/shadows/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/GfxDevice.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/settings/QualitySettings.h"

namespace rt {

namespace {

LightmappedCasterRule s_casterRule = nullptr;
ShadowMapRules s_rules;

// Depth goes from the clip range -1 .. 1 to 0 .. 1, the same scaling clipToTexture puts into the
// shadow matrix, so stored and looked-up depths can be compared: the near plane gives 0, the far
// plane 1.
const char* const kCasterVertex = R"(
attribute vec3 zv_Vertex;
uniform highp mat4 zv_MatrixMVP;
varying highp float v_Depth;
void main() {
    gl_Position = zv_MatrixMVP * vec4(zv_Vertex, 1.0);
    v_Depth = gl_Position.z / gl_Position.w * 0.5 + 0.5;
}
)";

const char* const kCasterFragment = R"(
precision highp float;
varying highp float v_Depth;
void main() {
    gl_FragColor = vec4(v_Depth, v_Depth, v_Depth, 1.0);
}
)";

// The depth program of the casters, registered on first use.
Shader* casterShader() {
    static Shader* shader = [] {
        if (Shader* found = Shader::Find("Hidden/Shadow-Caster")) return found;
        ShaderPass pass;
        pass.vertexSource = kCasterVertex;
        pass.fragmentSource = kCasterFragment;
        pass.channels.m_Channels = kChannelMaskPosition;
        std::vector<ShaderPass> passes;
        passes.push_back(pass);
        return Shader::Register(std::make_unique<Shader>("Hidden/Shadow-Caster", std::move(passes),
                                                         std::vector<ShaderPropertyInfo>(), 2000));
    }();
    return shader;
}

// Doubles p until it reaches v: 1080 gives 2048, 1024 stays 1024, and zero or less gives 1. The
// stop at 2^30 keeps the shift from overflowing an int.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v && p < (1 << 30)) p <<= 1;
    return p;
}

// The view from `eye` looking along `forward` (right and up its other axes), in the GL
// convention of looking down -z.
Matrix4x4f lookAlong(const Vector3f& eye, const Vector3f& right, const Vector3f& up, const Vector3f& forward) {
    // Just the upper three rows are set below, so the matrix has to start as identity for the last
    // row to be 0, 0, 0, 1.
    Matrix4x4f m;
    const Vector3f rows[3] = {right, up, -forward};
    for (int r = 0; r < 3; ++r) {
        m.Get(r, 0) = rows[r].x;
        m.Get(r, 1) = rows[r].y;
        m.Get(r, 2) = rows[r].z;
        m.Get(r, 3) = -Dot(rows[r], eye);
    }
    return m;
}

// Clip space (-1 .. 1) to the map's texture space (0 .. 1), depth included.
Matrix4x4f clipToTexture() {
    Matrix4x4f bias;
    for (int i = 0; i < 3; ++i) {
        bias.Get(i, i) = 0.5f;
        bias.Get(i, 3) = 0.5f;
    }
    return bias;
}

void corners(const AABB& box, Vector3f out[8]) {
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    // The bits of i choose the low or high side per axis: i = 5 (binary 101) is hi.x, lo.y, hi.z.
    for (int i = 0; i < 8; ++i) out[i] = Vector3f(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
}

// The directional fit: an orthographic volume over the bounds, seen along the light.
void fitDirectional(const Transform& t, const AABB& bounds, Matrix4x4f* view, Matrix4x4f* projection, float* nearPlane,
                    float* farPlane) {
    const Vector3f f = NormalizeSafe(t.GetForward()), up = NormalizeSafe(t.GetUp()), right = NormalizeSafe(t.GetRight());
    Vector3f c[8];
    corners(bounds, c);
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    const Vector3f axes[3] = {right, up, f};
    for (const Vector3f& p : c) {
        for (int a = 0; a < 3; ++a) {
            const float d = Dot(p, axes[a]);
            lo[a] = std::min(lo[a], d);
            hi[a] = std::max(hi[a], d);
        }
    }
    // With bounds from 10 to 30 along the light, P is 10, near is 1 and far is 27. The eye sits at
    // 10 - 1.5 = 8.5, so the volume spans distances 1.5 to 21.5 and lies between the planes.
    const float P = (hi[2] - lo[2]) * 0.5f;
    *nearPlane = 0.1f * P;
    *farPlane = std::max(2.2f * P + 5.0f, 20.0f);
    // The volume's front lies a little beyond the near plane.
    const Vector3f eye = right * ((lo[0] + hi[0]) * 0.5f) + up * ((lo[1] + hi[1]) * 0.5f) + f * (lo[2] - 0.15f * P);
    *view = lookAlong(eye, right, up, f);
    // A flat box would give a zero extent, and an orthographic scale divides by it; the floor of
    // 0.001 prevents that.
    const float hx = std::max((hi[0] - lo[0]) * 0.5f, 0.001f), hy = std::max((hi[1] - lo[1]) * 0.5f, 0.001f);
    projection->SetOrtho(-hx, hx, -hy, hy, *nearPlane, *farPlane);
}

// Spot and point lights: a 90 degree view from the light towards the bounds' centre.
void fitPositional(const Transform& t, const AABB& bounds, Matrix4x4f* view, Matrix4x4f* projection) {
    const Vector3f eye = t.GetPosition();
    Vector3f f = bounds.center - eye;
    // A light at the centre of the bounds has no direction towards it, so its own forward axis
    // serves.
    f = SqrMagnitude(f) > 1e-10f ? NormalizeSafe(f) : NormalizeSafe(t.GetForward());
    // The helper must not be parallel to f, or the cross product would vanish; a nearly vertical
    // view takes the x axis.
    const Vector3f helper = std::fabs(f.y) < 0.99f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
    const Vector3f right = NormalizeSafe(Cross(helper, f)), up = Cross(f, right);
    *view = lookAlong(eye, right, up, f);
    Vector3f c[8];
    corners(bounds, c);
    // The far plane reaches the farthest corner but is at least 1, which keeps it beyond the near
    // plane of 0.1 even for tiny bounds next to the light.
    float farthest = 1.0f;
    for (const Vector3f& p : c) farthest = std::max(farthest, Magnitude(p - eye));
    projection->SetPerspective(90.0f, 1.0f, 0.1f, farthest);
}

void drawCaster(GfxDevice& device, const Renderer& r) {
    const Mesh* mesh = r.GetMesh();
    device.SetWorldMatrix(r.GetGameObject()->GetTransform().GetLocalToWorldMatrix());
    static const MaterialPropertyBlock none;
    Shader* shader = casterShader();
    if (!device.SetShaderPass(*shader, 0, none)) return;
    for (int sub = 0; sub < mesh->GetSubMeshCount(); ++sub) mesh->DrawSubMesh(sub, shader->GetPass(0)->channels, 0);
}

}  // namespace

void SetLightmappedCasterRule(LightmappedCasterRule rule) { s_casterRule = rule; }

ShadowCullingParameters PrepareShadowCullingParameters(const Camera& camera) {
    ShadowCullingParameters p;
    p.excludeLightmappedCasters = s_casterRule ? s_casterRule(camera) : false;
    return p;
}

void SetShadowMapRules(const ShadowMapRules& rules) { s_rules = rules; }

int ComputeShadowMapSize(int lightType, int screenWidth, int screenHeight) {
    // For 1920 x 1080 the side is 2048: directional 2048 (if the texture limit allows), spot 1024,
    // point 512. A 200 x 100 screen is raised to 256, and its point light gets 128 rather than 64.
    const int side = std::min(std::max(nextPowerOfTwo(std::max(screenWidth, screenHeight)), 256), 4096);
    switch (lightType) {
        case kLightDirectional: return std::min(side, static_cast<int>(kMaxTextureSize));
        case kLightSpot: return side / 2;
        default: return std::max(side / 4, 128);
    }
}

bool RenderShadowMap(const Camera& camera, const ShadowedLight& shadowed, const ShadowCullingParameters& culling,
                     ShadowMap* out) {
    const Light* light = shadowed.light;
    if (!light || !light->GetGameObject() || !out) {
        LogMessage(kLogError, "Shadow map: there is no light to render one for");
        return false;
    }
    // Filled locally and moved to *out at the end, so a failure leaves the caller's map as it was.
    ShadowMap map;
    const ScreenManager& screen = GetScreenManager();
    int size = ComputeShadowMapSize(light->GetType(), screen.GetWidth(), screen.GetHeight());
    if (s_rules.boundSize) size = s_rules.boundSize(size);

    const bool directional = light->GetType() == kLightDirectional;
    if (directional && !camera.GetOrthographic() && (!s_rules.cascadesAllowed || s_rules.cascadesAllowed())) {
        GfxDevice& device = GetGfxDevice();
        map.cascadeCount = device.SupportsScreenSpaceShadows() ? GetQualitySettings().GetCurrent().shadowCascades : 1;
        if (map.cascadeCount < 1) map.cascadeCount = 1;
    }
    map.width = size;
    // Two cascades take half the height: a size of 2048 gives 2048 x 1024. The bound was applied
    // first, so it is the bounded size that is halved.
    map.height = map.cascadeCount == 2 ? size / 2 : size;

    const Transform& t = light->GetGameObject()->GetTransform();
    Matrix4x4f view, projection;
    if (directional) {
        fitDirectional(t, shadowed.bounds, &view, &projection, &map.nearPlane, &map.farPlane);
        // Runs before the texture is taken, so the hook gets the planes even if that fails. Spot
        // and point lights leave both planes in the map at 0.
        if (s_rules.directionalFitted) s_rules.directionalFitted(map.nearPlane, map.farPlane);
    } else {
        fitPositional(t, shadowed.bounds, &view, &projection);
    }
    // Read right to left: world to view, view to clip, clip to texture.
    map.shadowMatrix = clipToTexture() * projection * view;

    map.texture = RenderTexture::GetTemporary(map.width, map.height, 16, 0, 0, 1);
    if (!map.texture) return false;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(map.texture);
    device.ResetCameraState(RectInt(0, 0, map.width, map.height));
    // White and depth 1 stand for the far plane, so texels no caster covers read as farthest away.
    device.Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetBlendState(nullptr, 0.0f);
    device.SetDepthState(nullptr);
    device.SetRasterState(nullptr);
    for (GameObject* object : GameObject::GetAll()) {
        if (!object->IsActiveInHierarchy()) continue;
        for (Component* c : object->GetComponents()) {
            const Renderer* r = dynamic_cast<const Renderer*>(c);
            if (!r || !r->GetEnabled() || !r->GetVisible() || !r->GetCastShadows() || !r->GetMesh()) continue;
            if (culling.excludeLightmappedCasters && r->IsLightmapped()) continue;
            map.casters.push_back(r->GetInstanceID());
            drawCaster(device, *r);
        }
    }
    *out = std::move(map);
    return true;
}

void SetupLightShadowKeywords(int lightType, int shadowKind, bool shadowMixing, bool screenSpace) {
    (void)lightType;
    (void)shadowKind;
    (void)screenSpace;
    if (shadowMixing) EnableGlobalShaderKeyword("LIGHTMAP_SHADOW_MIXING");
}

}  // namespace rt
