// ZVNEngine's cameras, lights, renderers, materials, shaders, property blocks, textures,
// render textures, Graphics and the settings tables from scripts, in the full Lua state: a
// table of Lua cases, each in a fresh state, and cases that look at the runtime's side.
#include <gtest/gtest.h>
#include <tolua++.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/gfx/Graphics.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderKeywords.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/player/ScreenManager.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/TagManager.h"
#include "platform/runtime/settings/LightmapSettings.h"
#include "platform/runtime/settings/QualitySettings.h"
#include "platform/runtime/settings/RenderSettings.h"
#include "support/TbxStateFixture.h"

namespace {

// A shader of two passes with a fallback, registered once for the process.
rt::Shader* twoPassShader() {
    // A function-local static starts once, so the lambda registers the shader on the first call
    // and later calls hand back the same pointer. SetPassRefusesPassesTheShaderDoesNotHave depends
    // on that identity when it compares the scripting shader with twoPassShader().
    static rt::Shader* shader = [] {
        // Both passes ask for the position channel alone, which gives SetPass a known mask to be
        // compared with. Two passes make 0 and 1 the valid indices, so 2 is the first one out of
        // range.
        std::vector<rt::ShaderPass> passes(2);
        for (rt::ShaderPass& p : passes) p.channels.m_Channels = rt::kChannelMaskPosition;
        // The unique_ptr moves into Register, so the registry side owns the shader and callers
        // hold a plain pointer they must not delete. The name is the one chunks pass to
        // Shader.Find.
        rt::Shader* s =
            rt::Shader::Register(std::make_unique<rt::Shader>("test/TwoPass", std::move(passes),
                                                              std::vector<rt::ShaderPropertyInfo>{}, 2450));
        // The tag sits on this shader itself, while "RenderType" comes from the fallback set next.
        // MaterialTagsLerpAndNilEnds needs the two apart to show what the search flag of GetTag
        // changes.
        s->SetTag("Own", "yes");
        s->SetFallback("Default");  // whose "RenderType" is "Opaque"
        return s;
    }();
    return shader;
}

// Fixture for the scripted rendering tests. The Lua state belongs to the base class, but the
// runtime's settings, shader globals and pools outlive a test, so TearDown puts back what the
// chunks change. A test that touches another process-wide setting needs its reset here or in its
// own body, as TheMasterTextureLimitReloadsTextures does.
class TbxRenderingTest : public zvtest::TbxStateTest {
protected:
    // The base class prepares the Lua state first. The shader must be registered before a chunk
    // looks for 'test/TwoPass', and the screen size gives the camera numbers their base: a full
    // rectangle has aspect 640 / 480 = 1.3333, and half the width is 320 pixels.
    void SetUp() override {
        zvtest::TbxStateTest::SetUp();
        twoPassShader();
        rt::GetScreenManager().SetSize(640, 480);
    }
    // The base class is torn down first, then the runtime's process-wide state is put back, so the
    // order in which tests run does not change what they see.
    void TearDown() override {
        zvtest::TbxStateTest::TearDown();
        // QualitySettingsSwitches starts by expecting a buffer scale of 1 and later a shadow
        // resolution of 1024, and SettingsReachTheManagers checks the starting switches one by
        // one. Both change these values, so they rely on this reset.
        rt::GetQualitySettings().Reset();
        rt::GetRenderSettings().Reset();
        // LightmapVectors writes both vectors, while SettingsReachTheManagers expects the add
        // vector to be zero after setting the scale alone. Without the reset the result would
        // depend on which ran first.
        rt::GetLightmapSettings().Reset();
        // KeywordsSetTwiceStayOne compares the whole global mask with a single bit, so one keyword
        // left on by another test would make it fail.
        rt::ResetGlobalShaderKeywords();
        rt::ResetGlobalShaderProperties();
        // BlitsReachTheRuntime expects exactly three records. The parameterised run of the same
        // chunk makes its own, which would add to that count if they stayed.
        rt::ClearBlitRecords();
        // Empties the pool so that a temporary texture released by one test is not handed to the
        // next one that asks for the same size.
        rt::RenderTexture::CleanupTemporaryPool();
        rt::GetScreenManager().Reset();
        // ShaderLookupsAndGlobals sets this shader's limit to 200 after asserting that it is -1.
        // The chunk runs twice in the process, as a parameterised case and inside
        // PropertyBlocksAndGlobalsReachTheRuntime, so the second run needs the starting value
        // back.
        rt::Shader::Find("GUI/Texture")->SetMaximumLOD(-1);
        // The same chunk lowers the global limit to 300 and expects 2147483647, the largest 32-bit
        // signed integer, before doing so.
        rt::Shader::SetGlobalMaximumLOD(2147483647);
    }

    // The native object of a Lua global (null for none).
    template <typename T>
    T* global(const char* name) {
        // The value is pushed, read and popped, which leaves the stack as it was. The pointer
        // stays usable after the pop because the global still refers to the userdata; once a chunk
        // clears the global and collects, an object owned by Lua may be gone.
        lua_getglobal(L, name);
        void* p = tolua_tousertype(L, -1, nullptr);
        lua_pop(L, 1);
        // For classes under rt::Object the stored pointer is taken as an rt::Object pointer first,
        // since a direct cast from void* would be wrong for a class whose base does not sit at its
        // start. The dynamic_cast then gives null when the object is of another class.
        if constexpr (std::is_base_of<rt::Object, T>::value) {
            return dynamic_cast<T*>(static_cast<rt::Object*>(p));
        } else {
            // Types outside rt::Object, such as MaterialPropertyBlock, get a plain cast with no
            // check, so the caller must name the type the global really holds.
            return static_cast<T*>(p);
        }
    }
};

// The numbers of a text, in order ('|' and blanks between them).
std::vector<double> numbersOf(std::string text) {
    // strtod skips blanks but stops at a bar, so the bars become blanks before the scan. "1 2|3"
    // then reads as 1, 2 and 3.
    for (char& ch : text)
        if (ch == '|') ch = ' ';
    std::vector<double> out;
    const char* c = text.c_str();
    char* end = nullptr;
    // strtod reports where it stopped. When it reads no number, end stays equal to c and the loop
    // ends, so trailing text cuts the list: "0.5 1 true" gives {0.5, 1}. An empty text gives an
    // empty list.
    for (double d = std::strtod(c, &end); end != c; d = std::strtod(c, &end)) {
        out.push_back(d);
        c = end;
    }
    return out;
}

// One script with its name. Both pointers refer to string literals in kCases, so a case can be
// copied freely by the parameter machinery.
struct LuaCase {
    // Becomes part of the GoogleTest name, so it must be unique and made of letters and digits,
    // and it is also the key chunkOf searches by.
    const char* name;
    const char* chunk;  // raises (assert) on a failure
};

// The chunks are run by TbxRenderingCase, and some are run again through chunkOf by tests that
// then inspect the native objects. PropertyBlocksBelongToLua therefore leaves the globals block
// and renderer behind, and names its object 'r'; renaming them breaks
// PropertyBlocksAndGlobalsReachTheRuntime. The expected error texts are compared whole, down to
// the final full stop that the "ferror" form has and the "invalid" form lacks.
const LuaCase kCases[] = {
    {"CameraFieldsAndTheirSetters", R"lua(
        local cam = GameObject.New("c"):AddComponent("Camera")
        assert(tolua.type(cam) == "ZVNEngine.Camera")
        cam.fieldOfView = 45 cam.nearClipPlane = 0.5 cam.farClipPlane = 200
        assert(cam.fieldOfView == 45 and cam.nearClipPlane == 0.5 and cam.farClipPlane == 200)
        cam.orthographic = true cam.orthographicSize = 3
        assert(cam.orthographic and cam.orthographicSize == 3)
        cam.depth = 2.7                                            -- the setter takes an integer
        assert(cam.depth == 2)
        cam.depth = -1.5
        assert(cam.depth == -1)
        cam.cullingMask = 0xFFFFFFFF                               -- unsigned in, the same bits out
        assert(cam.cullingMask == -1)
        cam.cullingMask = 5 cam.eventMask = 6
        assert(cam.cullingMask == 5 and cam.eventMask == 6)
        cam.transparencySortMode = 2 cam.clearFlags = 3
        assert(cam.transparencySortMode == 2 and cam.clearFlags == 3)
        assert(near(cam.aspect, 640 / 480))                       -- from the pixel rectangle until set
        cam.aspect = 2
        assert(cam.aspect == 2)
        cam.backgroundColor = Color.New(0.25, 0.5, 0.75, 1)
        local bg = cam.backgroundColor
        assert(getmetatable(bg) == Color and bg.r == 0.25 and bg.g == 0.5 and bg.b == 0.75 and bg.a == 1)
        assert(errorOf(function() cam.backgroundColor = Vector4.New(1, 1, 1, 1) end)
               == "ferror in function 'Camera_INTERNAL_set_backgroundColor'.")
        cam.cullSpherical = true
        assert(cam.cullSpherical)
    )lua"},
    {"CameraRectanglesFollowTheTarget", R"lua(
        local cam = GameObject.New("c"):AddComponent("Camera")
        cam.rect = {x = 0.5, width = 0.5, height = 0.25}           -- a missing y reads 0
        local r = cam.rect
        assert(r.x == 0.5 and r.y == 0 and r.width == 0.5 and r.height == 0.25)
        local p = cam.pixelRect
        assert(p.x == 320 and p.y == 0 and p.width == 320 and p.height == 120)
        assert(cam.pixelWidth == 320 and cam.pixelHeight == 120)
        cam.pixelRect = {x = 64, y = 48, width = 320, height = 240}
        r = cam.rect
        assert(near(r.x, 0.1) and near(r.y, 0.1) and near(r.width, 0.5) and near(r.height, 0.5))
        assert(errorOf(function() cam.rect = 5 end) == "ferror in function 'Camera_INTERNAL_set_rect'.")
        -- A render texture as the target: the pixel rectangle is measured on it.
        local rt = RenderTexture.New(100, 50, 0)
        cam.targetTexture = rt
        assert(rawequal(cam.targetTexture, rt))
        p = cam.pixelRect
        assert(near(p.x, 10) and near(p.y, 5) and near(p.width, 50) and near(p.height, 25))
        cam.targetTexture = nil
        assert(cam.targetTexture == nil)
        assert(errorOf(function() cam.targetTexture = cam end) == "ferror in function 'Camera_Set_USER_PropTargetTexture'.")
        assert(errorOf(ZVNEngine.Camera[".set"].targetTexture, cam)
               == "ferror in function 'Camera_Set_USER_PropTargetTexture'.")
    )lua"},
    {"CameraSwitchesHaveNoGetters", R"lua(
        local cam = GameObject.New("c"):AddComponent("Camera")
        cam.hdr = true
        cam.gamma = false
        assert(cam.hdr == nil and cam.gamma == nil)                 -- no getter: no such field
        assert(errorOf(function() cam.hdr = 1 end) == "ferror in function 'Camera_Set_USER_PropHdr'.")
    )lua"},
    {"LayerCullDistancesShiftByOne", R"lua(
        local cam = GameObject.New("c"):AddComponent("Camera")
        local d = cam.layerCullDistances
        assert(#d == 32 and d[1] == 0 and d[32] == 0)
        cam.layerCullDistances = {[0] = 50}                        -- keys are layers, read back from 1
        d = cam.layerCullDistances
        assert(d[1] == 50 and d[2] == 0)
        cam.layerCullDistances = d                                 -- the round trip moves one layer up
        d = cam.layerCullDistances
        assert(d[1] == 0 and d[2] == 50)
        cam.layerCullDistances = {[31] = 7, [32] = 9, [-1] = 9, [2.9] = 3}   -- out of range ignored, keys truncated
        d = cam.layerCullDistances
        assert(d[32] == 7 and d[3] == 3 and d[2] == 0)
        cam.layerCullDistances = {10, 20, "x", 40}                 -- the walk stops at the first non-number
        d = cam.layerCullDistances
        assert(d[2] == 10 and d[3] == 20 and d[4] == 0 and d[5] == 0)
        assert(errorOf(function() cam.layerCullDistances = 3 end)
               == "ferror in function 'Camera_Set_USER_PropLayerCullDistances'.")
    )lua"},
    {"ReceiverErrorFormsPerClass", R"lua(
        assert(errorOf(Camera.WorldToScreenPoint, nil, Vector3.New())
               == "invalid 'self' in function 'Camera_INTERNAL_CALL_WorldToScreenPoint'")
        assert(errorOf(ZVNEngine.Light[".get"].intensity, nil) == "ferror in function 'Light_Get_USER_PropIntensity'.")
        assert(errorOf(Renderer.SetMaterialElement, nil, 0, nil)
               == "invalid 'cobj' in function 'Renderer_USER_SetMaterialElement'")
        assert(errorOf(SkinnedMeshRenderer[".get"].localBounds, nil)
               == "invalid 'cobj' in function 'SkinnedMeshRenderer_USER_INTERNAL_get_localBounds'")
        assert(errorOf(Material.EnableKeyword, nil, "A") == "invalid 'cobj' in function 'Material_USER_EnableKeyword'")
        assert(errorOf(MaterialPropertyBlock.Clear, nil) == "invalid 'cobj' in function 'MaterialPropertyBlock_USER_Clear'")
        assert(errorOf(ZVNEngine.Texture2D.GetPixel, nil, 0, 0) == "invalid 'self' in function 'Texture2D_CUSTOM_GetPixel'")
        assert(errorOf(RenderTexture.DiscardContents, nil)
               == "invalid 'self' in function 'RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents'")
        -- A receiver of another class, and a getter read from the class itself.
        local go = GameObject.New("g")
        assert(errorOf(Camera.ScreenPointToRay, go, Vector2.New()) == "ferror in function 'Camera_INTERNAL_CALL_ScreenPointToRay'.")
        assert(errorOf(function() return ZVNEngine.Texture.width end) == "ferror in function 'Texture_CUSTOM_Internal_GetWidth'.")
    )lua"},
    {"LightFields", R"lua(
        local light = GameObject.New("l"):AddComponent("Light")
        assert(tolua.type(light) == "ZVNEngine.Light" and light.type == 2)
        light.color = Color.New(1, 0.5, 0.25, 1)
        local c = light.color
        assert(c.r == 1 and c.g == 0.5 and c.b == 0.25 and c.a == 1)
        light.intensity = 2.5 light.shadows = 2
        assert(light.intensity == 2.5 and light.shadows == 2)
        assert(errorOf(function() light.color = {r = 1} end) == "ferror in function 'Light_USER_INTERNAL_set_color'.")
    )lua"},
    {"MaterialsGrowAndNeverShrink", R"lua(
        local r = GameObject.New("r"):AddComponent("MeshRenderer")
        assert(r.sharedMaterial == nil and r.material == nil and #r.sharedMaterials == 0)
        local shader = Shader.Find("Default")
        local a, b, c, d = Material.New(shader), Material.New(shader), Material.New(shader), Material.New(shader)
        a.name = "a" b.name = "b" c.name = "c" d.name = "d"
        r.sharedMaterial = a                                       -- no slot yet: it gets one
        assert(rawequal(r.sharedMaterial, a) and #r.sharedMaterials == 1)
        r.materials = {a, "skip", b, c}                            -- three materials: three slots
        local s = r.sharedMaterials
        assert(#s == 3 and rawequal(s[1], a) and rawequal(s[2], b) and rawequal(s[3], c))
        r.sharedMaterials = {d}                                    -- one material changes slot 0 only
        s = r.sharedMaterials
        assert(#s == 3 and rawequal(s[1], d) and rawequal(s[2], b) and rawequal(s[3], c))
        r.materials = 5                                            -- not a table: nothing read
        assert(#r.sharedMaterials == 3)
        -- Instances: made once per slot, named after the material, then stored in the slot.
        local m = r.materials
        assert(#m == 3 and m[1].name == "d (Instance)" and m[2].name == "b (Instance)")
        assert(rawequal(r.material, m[1]) and rawequal(r.sharedMaterial, m[1]) and rawequal(r.materials[2], m[2]))
        assert(rawequal(d.shader, m[1].shader))
        r.material = nil                                           -- clears slot 0
        assert(r.sharedMaterial == nil and #r.sharedMaterials == 2)
        assert(errorOf(function() r.sharedMaterial = shader end) == "ferror in function 'Renderer_Set_USER_PropSharedMaterial'.")
    )lua"},
    {"RendererBoundsAndSwitches", R"lua(
        local go = GameObject.New("maker"):CreatePrimitive(3)      -- a unit cube
        local r = go:GetComponent("Renderer")
        assert(tolua.type(r) == "ZVNEngine.MeshRenderer" and r.enable and r.castShadows and r.receiveShadows)
        assert(r.sharedMaterial.name == "Default-Material")
        go.transform.position = Vector3.New(1, 2, 3)
        go.transform.localScale = Vector3.New(2, 4, 6)
        local b = r.bounds
        assert(getmetatable(b) == Bounds and vnear(b.center, 1, 2, 3) and vnear(b.extents, 1, 2, 3))
        r.enable = false r.castShadows = false r.receiveShadows = false
        assert(not r.enable and not r.castShadows and not r.receiveShadows)
        local s = GameObject.New("s"):AddComponent("SkinnedMeshRenderer")
        assert(tolua.type(s) == "ZVNEngine.SkinnedMeshRenderer" and not s.updateWhenOffscreen)
        s.localBounds = Bounds.New(Vector3.New(0, 1, 0), Vector3.New(1, 1, 1))
        assert(vnear(s.localBounds.center, 0, 1, 0) and vnear(s.bounds.extents, 1, 1, 1))
        s.updateWhenOffscreen = true
        assert(s.updateWhenOffscreen)
        assert(errorOf(function() s.localBounds = {} end)
               == "ferror in function 'SkinnedMeshRenderer_USER_INTERNAL_set_localBounds'.")
    )lua"},
    {"MaterialPropertiesByNameOrIdWithExactCounts", R"lua(
        local m = Material.New(Shader.Find("zvn/Alpha-UVOffset"))
        assert(tolua.type(m) == "ZVNEngine.Material" and m.name == "zvn/Alpha-UVOffset")
        assert(m.passCount == 1 and m.renderQueue == 3000 and m.shader.name == "zvn/Alpha-UVOffset")
        m.renderQueue = 2100
        assert(m.renderQueue == 2100)
        m:SetFloat("_Cut", 0.25)
        assert(m:GetFloat("_Cut") == 0.25 and m:GetFloat(Shader.PropertyToID("_Cut")) == 0.25)
        m:SetColor(Shader.PropertyToID("_Color"), Color.New(1, 0, 0, 0.5))
        local c = m:GetColor("_Color")
        assert(getmetatable(c) == Color and c.r == 1 and c.g == 0 and c.a == 0.5)
        assert(m:HasProperty("_Color") and m:HasProperty("_MainTex") and not m:HasProperty("_Nope"))
        -- Exact argument counts (receiver counted) and the property argument's kinds.
        assert(errorOf(m.GetFloat, m, "_Cut", 1) == "ferror in function 'Material_USER_GetFloat'.")
        assert(errorOf(m.SetFloat, m, "_Cut") == "ferror in function 'Material_USER_SetFloat'.")
        assert(errorOf(m.SetColor, m, {}, Color.New()) == "ferror in function 'Material_USER_INTERNAL_CALL_SetColor'.")
        assert(errorOf(m.SetColor, m, "_Color", Vector4.New()) == "ferror in function 'Material_USER_INTERNAL_CALL_SetColor'.")
        assert(errorOf(m.HasProperty, m) == "ferror in function 'Material_USER_HasProperty'.")
        -- Textures, offsets and scales.
        local t = ZVNEngine.Texture2D.New(4, 4)
        m:SetTexture("_MainTex", t)
        assert(rawequal(m:GetTexture("_MainTex"), t))
        m:SetTexture("_MainTex", nil)
        assert(m:GetTexture("_MainTex") == nil)
        assert(errorOf(m.SetTexture, m, "_MainTex", m) == "ferror in function 'Material_USER_SetTexture'.")
        local o, s = m:GetTextureOffset("_MainTex"), m:GetTextureScale("_MainTex")
        assert(o.x == 0 and o.y == 0 and s.x == 1 and s.y == 1)
        m:SetTextureOffset("_MainTex", Vector2.New(0.5, 0.25))
        m:SetTextureScale("_MainTex", Vector2.New(2, 3))
        o, s = m:GetTextureOffset("_MainTex"), m:GetTextureScale("_MainTex")
        assert(o.x == 0.5 and o.y == 0.25 and s.x == 2 and s.y == 3)
        -- Matrices come back as new values owned by Lua.
        local mat = Matrix4x4.new()
        m:SetMatrix("_M", mat)
        local back = m:GetMatrix("_M")
        assert(tolua.type(back) == "ZVNEngine.Matrix4x4" and not rawequal(back, mat))
        assert(errorOf(m.SetMatrix, m, "_M", nil) == "ferror in function 'Material_USER_INTERNAL_CALL_SetMatrix'.")
        back = nil mat = nil collectgarbage() collectgarbage()
    )lua"},
    {"MaterialNewCopiesAndRefuses", R"lua(
        assert(count(Material.New()) == 0)
        local base = Material.New(Shader.Find("zvn/Alpha-UVOffset"))
        base:SetFloat("_X", 3)
        base:EnableKeyword("GLOW")
        local copy = Material.New(base)
        assert(not rawequal(copy, base) and copy:GetFloat("_X") == 3 and copy.shader.name == "zvn/Alpha-UVOffset")
        local plain = Material.New(nil)                            -- no shader: the default one
        assert(plain.shader.name == "Default")
        local flagged = Material.New(Shader.Find("Default"), 13, false)
        assert(flagged.hideFlags == 13 and flagged.name == "")
        assert(Material.New(Shader.Find("Default"), 5).hideFlags == 0)   -- two arguments: the rest not read
        assert(errorOf(Material.New, 5) == "ferror in function 'Material_USER_Internal_Create'.")
        assert(errorOf(Material.New, base, "x", true) == "ferror in function 'Material_USER_Internal_Create'.")
        base.shader = Shader.Find("GUI/Text")
        assert(base.shader.name == "GUI/Text")
        base.shader = nil
        assert(base.shader.name == "Default")
        assert(errorOf(ZVNEngine.Material[".set"].shader, base) == "ferror in function 'Material_Set_USER_PropShader'.")
    )lua"},
    {"MaterialTagsLerpAndNilEnds", R"lua(
        local m = Material.New(Shader.Find("test/TwoPass"))
        assert(m:GetTag("Own", false, "none") == "yes")
        assert(m:GetTag("RenderType", false, "none") == "none")     -- only in the fallback
        assert(m:GetTag("RenderType", true, "none") == "Opaque")
        local a, b = Material.New(m), Material.New(m)
        a:SetFloat("_F", 0) b:SetFloat("_F", 10)
        a:SetColor("_C", Color.New(0, 0, 0, 0)) b:SetColor("_C", Color.New(1, 1, 1, 1))
        a:SetFloat("_OnlyA", 5)
        m:Lerp(a, b, 0.25)
        assert(near(m:GetFloat("_F"), 2.5) and near(m:GetColor("_C").g, 0.25) and not m:HasProperty("_OnlyA"))
        m:Lerp(nil, b, 0.5)                                        -- a missing end: nothing
        m:Lerp(a, nil, 0.5)
        assert(near(m:GetFloat("_F"), 2.5))
    )lua"},
    {"PropertyBlocksBelongToLua", R"lua(
        local r = GameObject.New("r"):AddComponent("MeshRenderer")
        local b = MaterialPropertyBlock.New()
        assert(tolua.type(b) == "ZVNEngine.MaterialPropertyBlock")
        b:AddFloat("_F", 2)
        b:AddVector(Shader.PropertyToID("_V"), Vector4.New(1, 2, 3, 4))
        b:AddColor("_C", Color.New(1, 0, 0, 1))
        b:AddMatrix("_M", Matrix4x4.new())
        b:AddTexture("_T", ZVNEngine.Texture2D.whiteTexture)
        b:AddTexture("_T2", nil)                                   -- nil adds nothing
        assert(errorOf(b.AddMatrix, b, "_M", nil) == "ferror in function 'MaterialPropertyBlock_USER_INTERNAL_CALL_AddMatrix'.")
        assert(errorOf(b.AddFloat, b, "_F") == "ferror in function 'MaterialPropertyBlock_USER_AddFloat'.")
        assert(errorOf(b.AddColor, b, "_C", Vector4.New()) == "ferror in function 'MaterialPropertyBlock_USER_INTERNAL_CALL_AddColor'.")
        r:SetPropertyBlock(b)
        b:Clear()
        local out = MaterialPropertyBlock.New()
        r:GetPropertyBlock(out)                                    -- the renderer kept its own copy
        block = out
        r:GetPropertyBlock(nil)                                    -- nowhere to copy to: nothing
        assert(errorOf(r.GetPropertyBlock, r) == "ferror in function 'Renderer_USER_GetPropertyBlock'.")
        assert(errorOf(r.SetPropertyBlock, r, 3) == "ferror in function 'Renderer_USER_SetPropertyBlock'.")
        renderer = r
    )lua"},
    {"ShaderLookupsAndGlobals", R"lua(
        local s = Shader.Find("GUI/Texture")
        assert(tolua.type(s) == "ZVNEngine.Shader" and s.name == "GUI/Texture" and s.isSupported)
        assert(Shader.Find("no such shader") == nil)
        assert(Shader.FindBuiltin("Internal-GUITexture.shader").name == "Internal-GUITexture")
        assert(Shader.FindBuiltin("GUI/Texture") == nil)
        assert(s.renderQueue == 3000)
        assert(s.maximumLOD == -1)
        s.maximumLOD = 200
        assert(s.maximumLOD == 200)
        assert(Shader.globalMaximumLOD == 2147483647)
        Shader.globalMaximumLOD = 300
        assert(Shader.globalMaximumLOD == 300)
        assert(Shader.PropertyToID("_MainTex") == Shader.PropertyToID("_MainTex"))
        assert(Shader.PropertyToID("_A") ~= Shader.PropertyToID("_B"))
        Shader.SetGlobalFloat("_GF", 1.5)
        Shader.SetGlobalVector("_GV", Vector4.New(1, 2, 3, 4))
        Shader.SetGlobalColor(Shader.PropertyToID("_GC"), Color.New(0, 1, 0, 1))
        Shader.SetGlobalMatrix("_GM", Matrix4x4.new())
        Shader.SetGlobalTexture("_GT", ZVNEngine.Texture2D.blackTexture)
        Shader.SetGlobalTexGenMode("_GT", 3)
        Shader.SetGlobalTextureMatrixName("_GT", "_GTMatrix")
        assert(errorOf(Shader.SetGlobalFloat, "_GF", 1, 2) == "ferror in function 'Shader_USER_SetGlobalFloat'.")
        assert(errorOf(Shader.SetGlobalMatrix, "_GM", nil) == "ferror in function 'Shader_USER_INTERNAL_CALL_SetGlobalMatrix'.")
        assert(errorOf(Shader.SetGlobalColor, {}, Color.New()) == "ferror in function 'Shader_USER_INTERNAL_CALL_SetGlobalColor'.")
        Shader.WarmupAllShaders()
    )lua"},
    {"TexturesMadeByScripts", R"lua(
        local t = ZVNEngine.Texture2D.New(8, 4)
        assert(tolua.type(t) == "ZVNEngine.Texture2D" and t.width == 8 and t.height == 4)
        assert(t:format() == 4 and t.mipmapCount == 4)             -- RGBA32 with a full chain: 8, 4, 2, 1
        assert(vnear(Vector3.New(t.texelSize.x, t.texelSize.y, 0), 0.125, 0.25, 0))
        assert(ZVNEngine.Texture2D.New(8, 4, 3, false).mipmapCount == 1)
        assert(ZVNEngine.Texture2D.New(8, 4, 3, false):format() == 3)
        -- Pixels set and read back, the colours as the bytes hold them.
        t:SetPixel(1, 2, Color.New(1, 0.5, 0, 0.25))
        local c = t:GetPixel(1, 2)
        assert(getmetatable(c) == Color and c.r == 1 and near(c.g, 128 / 255) and c.b == 0 and near(c.a, 64 / 255))
        local blank = t:GetPixel(0, 0)
        assert(blank.r == 0 and blank.a == 0)
        -- Outside the texture: clamped to the edge, or wrapped for a repeating texture.
        t:SetPixel(100, -5, Color.New(0, 0, 1, 1))
        assert(t:GetPixel(7, 0).b == 1 and t:GetPixel(50, -50).b == 1)
        t.wrapMode = 0
        assert(t.wrapMode == 0 and t:GetPixel(9, 6).r == 1)         -- (1, 2) again
        assert(errorOf(t.SetPixel, t, 0, 0, Vector4.New()) == "ferror in function 'Texture2D_CUSTOM_SetPixel'.")
        -- Parameters.
        t.filterMode = 0 t.anisoLevel = 4 t.mipMapBias = -1.7
        assert(t.filterMode == 0 and t.anisoLevel == 4 and t.mipMapBias == -1)
        t.filterMode = 9
        assert(t.filterMode == 2)
        assert(type(t:GetNativeTexturePtr()) == "userdata")
        -- The runtime's own textures.
        local w = ZVNEngine.Texture2D.whiteTexture
        assert(tolua.type(w) == "ZVNEngine.Texture2D" and w.width == 4 and rawequal(w, ZVNEngine.Texture2D.whiteTexture))
        assert(not rawequal(w, ZVNEngine.Texture2D.blackTexture))
        ZVNEngine.Texture.anisotropicFiltering = 2
        assert(ZVNEngine.Texture.anisotropicFiltering == 2)
    )lua"},
    {"RenderTextureDescriptions", R"lua(
        local cases = {{24, 24}, {17, 24}, {16, 16}, {8, 16}, {1, 16}, {0, 0}, {-3, 0}}
        for _, c in ipairs(cases) do
            local r = RenderTexture.New(64, 32, c[1])
            assert(r.depth == c[2], c[1] .. " -> " .. r.depth)
        end
        local r = RenderTexture.New(48, 32)
        assert(tolua.type(r) == "ZVNEngine.RenderTexture" and r.width == 48 and r.height == 32)
        assert(r.depth == 16 and r.format == 0 and not r.isPowerOfTwo)
        r.depth = 30 assert(r.depth == 24)
        r.depth = 10 assert(r.depth == 16)
        r.width = 128 r.height = 64
        assert(r.width == 128 and r.isPowerOfTwo)
        r.format = 7 r.sRGB = true r.useMipMap = true r.generateMips = false r.antiAliasing = 4
        assert(r.format == 7 and r.sRGB and r.useMipMap and not r.generateMips and r.antiAliasing == 4)
        r:DiscardContents()
        assert(RenderTexture.New(0, 16) == nil and RenderTexture.New(16, 100000) == nil)
        assert(RenderTexture.New(8, 8, 0, 2).format == 2)
    )lua"},
    {"TheTemporaryPoolTakesReleasedTexturesAgain", R"lua(
        local a = RenderTexture.GetTemporary(32, 16)
        assert(tolua.type(a) == "ZVNEngine.RenderTexture" and a.width == 32 and a.height == 16 and a.depth == 0)
        assert(a.format == 7)
        local b = RenderTexture.GetTemporary(32, 16)
        assert(not rawequal(a, b))                                 -- a is still in use
        a:ReleaseTemporary()
        local c = RenderTexture.GetTemporary(32, 16)
        assert(rawequal(c, a))
        assert(not rawequal(RenderTexture.GetTemporary(32, 16, 24), a))   -- another depth: another texture
        assert(RenderTexture.GetTemporary(32, 0) == nil)
    )lua"},
    {"BlitFormsAndTheirArguments", R"lua(
        local src = ZVNEngine.Texture2D.New(4, 4)
        local dst = RenderTexture.New(8, 8, 0)
        Graphics.Blit(src, dst)
        local m = Material.New(Shader.Find("Default"))
        Graphics.Blit(src, nil, m)
        Graphics.Blit(src, dst, m, 0, false)
        assert(errorOf(Graphics.Blit, src) == "ferror in function 'Graphics_USER_Blit'.")
        assert(errorOf(Graphics.Blit, src, dst, nil) == "ferror in function 'Graphics_USER_Blit'.")
        assert(errorOf(Graphics.Blit, src, src) == "ferror in function 'Graphics_USER_Blit'.")
    )lua"},
    {"QualitySettingsSwitches", R"lua(
        local Q = QualitySettings
        assert(Q.GetBufferScaleFactor() == 1)
        for _, c in ipairs({{0.1, 1}, {1.5, 1}, {0.2, 0.2}, {1.0, 1.0}, {0.5, 0.5}}) do
            Q.SetBufferScaleFactor(0.75)
            Q.SetBufferScaleFactor(c[1])
            local want = c[1] == c[2] and c[2] or 0.75
            assert(near(Q.GetBufferScaleFactor(), want, 1e-6), c[1])
        end
        assert(Q.UseDepthRT() == 0 and type(Q.UseDepthRT()) == "number")
        Q.SetDepthRT(true)
        assert(Q.UseDepthRT() == 1)
        Q.SetDepthRT(false, 0.25)
        assert(Q.UseDepthRT() == 0)
        assert(not Q.GetAfterPostGrab())
        Q.SetAfterPostGrab(true)
        assert(Q.GetAfterPostGrab())
        assert(errorOf(Q.SetAfterPostGrab, "yes") == "ferror in function 'QualitySettings_SetAfterPostGrab'.")
        assert(not Q.GetShaderSkin()) Q.SetShaderSkin(true) assert(Q.GetShaderSkin())
        assert(Q.GetShadowResolution() == 1024) Q.SetShadowResolution(-5) assert(Q.GetShadowResolution() == -5)
        assert(Q.GetLightmappedShadow()) Q.SetLightmappedShadow(false) assert(not Q.GetLightmappedShadow())
        Q.SetShadowDistance(55.9)
        assert(Q.GetShadowDistance() == 55)
        -- Wrong kinds: nothing changes, nothing comes back, nothing is raised.
        for _, f in ipairs({"setAntiAliasing", "SetAnisotropicTextures", "SetBufferScaleFactor", "SetBinShaderChache",
                            "SetDepthRT", "SetShaderSkin", "SetShadowDistance", "SetShadow", "SetShadowResolution",
                            "SetLightmappedShadow"}) do
            assert(count(Q[f]("text")) == 0, f)
        end
        assert(Q.GetShadowDistance() == 55 and Q.GetShadowResolution() == -5 and Q.GetShaderSkin())
    )lua"},
    {"RenderSettingsSwitches", R"lua(
        local R = RenderSettings
        assert(not R.GetDOF() and not R.GetFog() and not R.GetBlur())
        local p = R.GetDoFParams()
        assert(getmetatable(p) == Vector4 and near(p.x, 0) and near(p.y, 1.7) and near(p.z, 0) and near(p.w, 0.1))
        R.SetDOF(true) R.SetBlur(true) R.SetFog(true) R.SetUIGrab(true)
        assert(R.GetDOF() and R.GetBlur() and R.GetFog())
        R.SetDoFParams(Vector4.New(1, 2, 3, 4))
        p = R.GetDoFParams()
        assert(p.x == 1 and p.y == 2 and p.z == 3 and p.w == 4)
        for _, f in ipairs({"SetDOF", "SetDoFParams", "SetFog", "SetBlur", "SetUIGrab"}) do
            assert(count(R[f]("text")) == 0, f)
        end
        assert(R.GetDOF() and R.GetFog() and R.GetDoFParams().w == 4)
    )lua"},
    {"LightmapVectors", R"lua(
        local v = LightmapSettings.lightMapScale
        assert(getmetatable(v) == Vector4 and v.x == 0 and v.w == 0)
        LightmapSettings.lightMapScale = Vector4.New(1, 2, 3, 4)
        v = LightmapSettings.lightMapScale
        assert(v.x == 1 and v.y == 2 and v.z == 3 and v.w == 4)
        LightmapSettings.lightMapAdd = Vector4.New(0.5, 0, 0, 1)
        assert(LightmapSettings.lightMapAdd.x == 0.5 and LightmapSettings.lightMapScale.y == 2)
        LightmapSettings.lightMapScale = "text"                    -- not a vector: unchanged
        LightmapSettings.lightMapAdd = 3
        assert(LightmapSettings.lightMapScale.z == 3 and LightmapSettings.lightMapAdd.w == 1)
    )lua"},
};

// Joins the fixture to the parameter interface, so SetUp and TearDown run around each chunk and no
// globals pass from one case to the next.
class TbxRenderingCase : public TbxRenderingTest, public ::testing::WithParamInterface<LuaCase> {};

// With the failing line's number in the message.
TEST_P(TbxRenderingCase, Runs) { EXPECT_EQ(zvtest::luaRunError(L, GetParam().chunk), ""); }

// Lets a C++ test run a table case in its own state and go on from what the chunk left there. The
// search is a linear walk with exact comparison.
const char* chunkOf(const std::string& name) {
    for (const LuaCase& c : kCases)
        if (name == c.name) return c.chunk;
    // An unknown name is recorded as a failure but does not stop the caller, which goes on with
    // the text returned below. The test is still reported as failed.
    ADD_FAILURE() << "no case " << name;
    return "";
}

// The generator names each instance after its case instead of its index, so a single chunk can be
// picked with a test filter by name.
INSTANTIATE_TEST_SUITE_P(Lua, TbxRenderingCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LuaCase>& info) { return std::string(info.param.name); });

// Goes through the scene's lookup by name and not through Lua, which lets a test read the native
// state a script produced. It gives null both when no object has the name and when the object
// carries no renderer, so callers assert on it before use.
rt::Renderer* rendererNamed(const char* name) {
    rt::GameObject* go = rt::GameObject::Find(name);
    return go ? go->QueryComponent<rt::Renderer>() : nullptr;
}

// Every case of SetMaterialElement, on a renderer of `slots` materials named m0, m1, ...
TEST_F(TbxRenderingTest, SetMaterialElementGrowsCutsOrRefuses) {
    // One call with its expected outcome: how many slots there are before and after, which error
    // is raised, and where the new material ends up.
    struct Case {
        // Slots filled before the call; 0 leaves the renderer with none.
        int slots;
        const char* call;  // r:SetMaterialElement(...) arguments, with a new material `x`
        int slotsAfter;
        const char* error;  // nullptr: none
        // Checked apart from the slot count, because replacing a material and refusing a call can
        // both leave the count unchanged.
        int slotOfX;        // -1: x in no slot
    };
    // The rows separate three outcomes: the call works, the binding raises an error (negative
    // index or wrong kind of argument), or the call returns without an error and changes nothing
    // (nil past the end, index past the limit). Index 1023 gives 1024 slots and is accepted, while
    // 1024 would need 1025 and is not.
    const Case kElementCases[] = {
        {1, "4, x", 5, nullptr, 4},       // past the end: grows to index + 1
        {3, "1, x", 3, nullptr, 1},       // inside: replaces
        {0, "0, x", 1, nullptr, 0},
        {3, "1, nil", 1, nullptr, -1},    // nil cuts at the index
        {3, "0, nil", 0, nullptr, -1},
        {3, "3, nil", 3, nullptr, -1},    // nil past the end: nothing
        {3, "-1, x", 3, "ferror in function 'Renderer_USER_SetMaterialElement'.", -1},
        {3, "-1, nil", 3, "ferror in function 'Renderer_USER_SetMaterialElement'.", -1},
        {3, "1023, x", 1024, nullptr, 1023},   // the last slot the runtime allows
        {3, "1024, x", 3, nullptr, -1},   // past the slot limit: refused by the runtime
        {3, "2000000000, x", 3, nullptr, -1},
        {3, "1, 'm'", 3, "ferror in function 'Renderer_USER_SetMaterialElement'.", -1},
        {3, "'one', x", 3, "ferror in function 'Renderer_USER_SetMaterialElement'.", -1},
    };
    // The rows share one Lua state. Each round overwrites the globals r and x, so nothing from the
    // previous row is reached through them.
    for (const Case& c : kElementCases) {
        SCOPED_TRACE(c.call);
        // The list's length decides the number of slots, because the renderer is new and the
        // setter grows it to fit. With 0 slots the loop body does not run and the empty list
        // leaves the renderer without any. The new material is named 'x' so that it can be found
        // from C++.
        ASSERT_EQ(run("local go = GameObject.New('r') r = go:AddComponent('MeshRenderer') "
                      "local list = {} for i = 1, " + std::to_string(c.slots) +
                      " do list[i] = Material.New(nil) end r.sharedMaterials = list "
                      "x = Material.New(nil) x.name = 'x'"),
                  "");
        // The argument text is pasted into the call, so the first row runs r:SetMaterialElement(4,
        // x). The error is kept and not asserted at once, because the slots are checked after a
        // refused call too.
        const std::string error = run("r:SetMaterialElement(" + std::string(c.call) + ")");
        EXPECT_EQ(error, c.error ? c.error : "");
        rt::Renderer* r = rendererNamed("r");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetMaterialCount(), c.slotsAfter);
        int slotOfX = -1;
        // Looks for the new material by its name, skipping empty slots, which hold null. It stays
        // at -1 when the call stored nothing.
        for (int i = 0; i < r->GetMaterialCount(); ++i)
            if (r->GetMaterial(i) && r->GetMaterial(i)->GetName() == "x") slotOfX = i;
        EXPECT_EQ(slotOfX, c.slotOfX);
        // Applies when the slots grew by more than one. In the first row, one slot and index 4
        // give five slots, of which 1, 2 and 3 must be empty; with index 1023 the gap runs from 3
        // to 1022.
        if (c.slotOfX > c.slots) {
            for (int i = c.slots; i < c.slotOfX; ++i) EXPECT_EQ(r->GetMaterial(i), nullptr) << i;  // new slots empty
        }
        // The next round makes another object named 'r', and the lookup by name must not come back
        // with this one.
        rt::GameObject::DestroyAll();
    }
    // Read once after the loop, so it proves that at least one of the over-limit rows was logged,
    // not which one.
    EXPECT_TRUE(runtimeLogContains("material slots refused"));
}

TEST_F(TbxRenderingTest, SetPassRefusesPassesTheShaderDoesNotHave) {
    // The material gets a name of its own because the refusal message quotes it.
    ASSERT_EQ(run("m = Material.New(Shader.Find('test/TwoPass')) m.name = 'two'"), "");
    EXPECT_EQ(eval("m.passCount"), "2");
    // With two passes, 2 is the first index past the end, 5 lies well past it and -1 lies below
    // the range. All three must be refused in the same way.
    for (int pass : {5, 2, -1}) {
        SCOPED_TRACE(pass);
        // The size before the call lets the test demand exactly one new log entry, whatever was
        // logged earlier.
        const size_t before = runtimeLog().size();
        EXPECT_EQ(eval("m:SetPass(" + std::to_string(pass) + ")"), "false");
        ASSERT_EQ(runtimeLog().size(), before + 1);
        EXPECT_EQ(runtimeLog().back(), "Trying to access pass " + std::to_string(pass) +
                                           ", but material 'two' subshader (0) has only 2 valid passes.");
    }
    // A pass it has: the shader and its channels become the scripts' current ones.
    EXPECT_EQ(eval("m:SetPass(1)"), "true");
    EXPECT_EQ(rt::GetScriptingShader(), twoPassShader());
    ASSERT_NE(rt::GetScriptingChannels(), nullptr);
    // The mask is the one twoPassShader put on its passes, so this shows that the channels came
    // from the shader's pass.
    EXPECT_EQ(rt::GetScriptingChannels()->m_Channels, rt::kChannelMaskPosition);
}

TEST_F(TbxRenderingTest, KeywordsSetTwiceStayOne) {
    // The same keyword is switched on twice, and one DisableKeyword further down must be enough to
    // clear it. A counter of enables would leave it on.
    ASSERT_EQ(run("Shader.EnableKeyword('TEST_KEYWORD_A') Shader.EnableKeyword('TEST_KEYWORD_A')"), "");
    // The index is asked for and not written down, because it depends on how many keywords were
    // registered before this one in the process.
    const int k = rt::GetShaderKeywordIndex("TEST_KEYWORD_A");
    EXPECT_GE(k, 14);  // after the runtime's built-in keywords
    // A keyword stands for one bit of a 64-bit mask, so index 14 would give 1 << 14 = 0x4000. The
    // 1 is widened before the shift because an int shifted by 32 or more is undefined. Comparing
    // the whole mask also proves that nothing else is on.
    EXPECT_EQ(rt::GetGlobalShaderKeywordMask(), uint64_t(1) << (k % 64));
    ASSERT_EQ(run("Shader.EnableKeyword('SHADOWS_SHADOWMASK') Shader.DisableKeyword('TEST_KEYWORD_A')"), "");
    // Enabling one keyword and disabling the other must leave just bit 13, so neither call
    // disturbs the other's bit.
    EXPECT_EQ(rt::GetGlobalShaderKeywordMask(), uint64_t(1) << 13);
    // Switching off a keyword that was not on must raise nothing and leave the mask alone, which
    // now has to be zero.
    ASSERT_EQ(run("Shader.DisableKeyword('SHADOWS_SHADOWMASK') Shader.DisableKeyword('NEVER_ON')"), "");
    EXPECT_EQ(rt::GetGlobalShaderKeywordMask(), 0u);

    // A material keeps its own keywords as names, apart from the global mask tested above.
    // Disabling 'NONE', which was not switched on, must leave the list as it is.
    ASSERT_EQ(run("m = Material.New(nil) m.name = 'k' m:EnableKeyword('GLOW') m:EnableKeyword('GLOW') "
                  "m:EnableKeyword('RIM') m:DisableKeyword('NONE')"),
              "");
    // The material's keywords, each once, in the order they were switched on.
    const rt::Material* m = global<rt::Material>("m");
    // The pointer is used again after the next chunk. That works because the chunk changes the
    // material but leaves the global m pointing at it.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetShaderKeywords(), (std::vector<std::string>{"GLOW", "RIM"}));
    ASSERT_EQ(run("m:DisableKeyword('GLOW')"), "");
    // Taking out the first entry must keep the rest of the list.
    EXPECT_EQ(m->GetShaderKeywords(), (std::vector<std::string>{"RIM"}));
}

TEST_F(TbxRenderingTest, TheMainCameraIsTheOneTaggedSo) {
    EXPECT_EQ(eval("Camera.main == nil"), "true");
    ASSERT_EQ(run("a = GameObject.New('a'):AddComponent('Camera') b = GameObject.New('b'):AddComponent('Camera')"), "");
    EXPECT_EQ(eval("Camera.main == nil"), "true");  // no camera carries the tag
    // The tag is set from C++ on the second camera made, so a lookup that simply returned the
    // first camera would fail here.
    rt::GameObject::Find("b")->SetTagIndex(rt::kMainCameraTag);
    EXPECT_EQ(eval("rawequal(Camera.main, b)"), "true");
    EXPECT_EQ(eval("Camera.current == nil"), "true");  // outside a render
}

TEST_F(TbxRenderingTest, PropertyBlocksAndGlobalsReachTheRuntime) {
    // Leaves three things to inspect: a renderer on the object 'r', the same renderer in the
    // global renderer, and in block a second property block filled from it.
    ASSERT_EQ(run(chunkOf("PropertyBlocksBelongToLua")), "");  // PropertyBlocksBelongToLua
    rt::Renderer* r = rendererNamed("r");
    ASSERT_NE(r, nullptr);
    // A reference into the renderer, not a copy. The chunk cleared its own block after handing it
    // over, so the values found here show that the renderer keeps a separate copy.
    const rt::MaterialPropertyBlock& kept = r->GetPropertyBlock();
    ASSERT_NE(kept.FindFloat(rt::PropertyToID("_F")), nullptr);
    EXPECT_EQ(kept.FindFloat(rt::PropertyToID("_F"))->value, 2.0f);
    EXPECT_EQ(kept.FindVector(rt::PropertyToID("_V"))->value, rt::Vector4f(1, 2, 3, 4));
    // Colours are kept among the vectors, so the colour added under "_C" is found with FindVector.
    EXPECT_EQ(kept.FindVector(rt::PropertyToID("_C"))->value, rt::Vector4f(1, 0, 0, 1));
    ASSERT_NE(kept.FindTexture(rt::PropertyToID("_T")), nullptr);
    // The block holds a texture's ID and not a pointer to it, so the comparison goes through
    // GetTextureID.
    EXPECT_EQ(kept.FindTexture(rt::PropertyToID("_T"))->texture, rt::Texture2D::GetWhiteTexture()->GetTextureID());
    // Adding nil under this name must leave no entry at all, which is different from an entry
    // without a texture.
    EXPECT_EQ(kept.FindTexture(rt::PropertyToID("_T2")), nullptr);
    // The chunk added a newly made Matrix4x4, which is expected to be the identity.
    EXPECT_TRUE(kept.FindMatrix(rt::PropertyToID("_M"))->value.IsIdentity());
    // The block copied out holds the same; nil clears the renderer's.
    auto* out = global<rt::MaterialPropertyBlock>("block");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->SameContent(kept));
    // Passing nil must clear the renderer's block. Dropping the global and collecting then
    // releases the copy Lua owns, so the pointer out must not be read from here on.
    ASSERT_EQ(run("renderer:SetPropertyBlock(nil) block = nil collectgarbage() collectgarbage()"), "");
    EXPECT_FALSE(r->HasPropertyBlock());

    // Run in the same Lua state as the first chunk. It asserts the starting LOD limits itself, so
    // it needs the values TearDown restores.
    ASSERT_EQ(run(chunkOf("ShaderLookupsAndGlobals")), "");  // ShaderLookupsAndGlobals
    // Shader globals are held in a property block of their own, so the same Find calls work on
    // them, and a global colour again comes back as a vector.
    const rt::MaterialPropertyBlock& g = rt::GetGlobalShaderProperties();
    EXPECT_EQ(g.FindFloat(rt::PropertyToID("_GF"))->value, 1.5f);
    EXPECT_EQ(g.FindVector(rt::PropertyToID("_GV"))->value, rt::Vector4f(1, 2, 3, 4));
    EXPECT_EQ(g.FindVector(rt::PropertyToID("_GC"))->value, rt::Vector4f(0, 1, 0, 1));
    EXPECT_EQ(g.FindTexture(rt::PropertyToID("_GT"))->texture, rt::Texture2D::GetBlackTexture()->GetTextureID());
    EXPECT_EQ(rt::GetGlobalTexGenMode(rt::PropertyToID("_GT")), 3);
    EXPECT_EQ(rt::GetGlobalTextureMatrixName(rt::PropertyToID("_GT")), "_GTMatrix");
    // The value the chunk set last, read here from the runtime to show that the Lua property is
    // not just a field on the Lua side.
    EXPECT_EQ(rt::Shader::GetGlobalMaximumLOD(), 300);
    // The count belongs to the process and may already have grown in an earlier test, so only a
    // lower bound can be asserted.
    EXPECT_GE(rt::Shader::GetWarmupCount(), 1);
}

TEST_F(TbxRenderingTest, RenderTextureDepthFormats) {
    struct Case {
        int depth;
        rt::DepthBufferFormat format;
    };
    // Depths round up to the next supported size: 8 becomes 16 bits and 17 becomes 24, while 0
    // gives no depth buffer. RenderTextureDescriptions checks the same steps through the Lua
    // field; here the native format is read.
    const Case kDepthCases[] = {{24, rt::kDepthFormat24}, {8, rt::kDepthFormat16}, {16, rt::kDepthFormat16},
                                {17, rt::kDepthFormat24}, {0, rt::kDepthFormatNone}};
    for (const Case& c : kDepthCases) {
        SCOPED_TRACE(c.depth);
        ASSERT_EQ(run("t = RenderTexture.New(16, 16, " + std::to_string(c.depth) + ")"), "");
        auto* t = global<rt::RenderTexture>("t");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetDepthFormat(), c.format);  // 24 bits come with stencil
        // The texture is ended from C++, so the global t must not be read again until the next
        // round overwrites it.
        delete t;
    }
}

TEST_F(TbxRenderingTest, TexturesNewDefaultsAndRefusals) {
    // Just the size is given, which leaves format, mip chain and colour space at the defaults
    // checked below.
    ASSERT_EQ(run("t = ZVNEngine.Texture2D.New(16, 8)"), "");
    auto* t = global<rt::Texture2D>("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTextureFormat(), rt::kTexFormatRGBA32);
    // A full chain halves the larger side down to 1: 16, 8, 4, 2, 1 makes five levels.
    EXPECT_EQ(t->GetMipCount(), 5);
    EXPECT_FALSE(t->IsLinear());
    EXPECT_TRUE(t->IsReadable());
    // The full argument list: size, format 4, no mip chain, linear, and a native texture to use.
    // The pointer is t's own, so t must stay alive while u refers to it.
    ASSERT_EQ(run("u = ZVNEngine.Texture2D.New(2, 2, 4, false, true, t:GetNativeTexturePtr())"), "");
    auto* u = global<rt::Texture2D>("u");
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->IsLinear());
    EXPECT_EQ(u->GetMipCount(), 1);
    EXPECT_EQ(u->GetNativeTexturePtr(), t->GetNativeTexturePtr());  // the external texture given
    ASSERT_EQ(run("u:UpdateExternalTexture(t:GetNativeTexturePtr())"), "");
    // The pointer argument must be a userdata. A number is refused with an error and not taken as
    // an address.
    EXPECT_EQ(run("u:UpdateExternalTexture(5)"), "ferror in function 'Texture2D_CUSTOM_UpdateExternalTexture'.");

    // Sizes and formats the runtime cannot make: the line on standard output, no value.
    for (const char* args : {"0, 4", "4, -1", "4, 4, 2", "4, 4, 999", "9000, 4", "100000, 100000"}) {
        SCOPED_TRACE(args);
        // The capture covers one call at a time, so the output must be exactly one message for
        // each set of arguments. It has to be ended before the next round starts another capture.
        testing::internal::CaptureStdout();
        // Counting the returned values tells a call that returns nothing from one that returns
        // nil, which would count as 1.
        const std::string result = eval("count(ZVNEngine.Texture2D.New(" + std::string(args) + "))");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to create texture because of invalid parameters.\n");
        EXPECT_EQ(result, "0");
    }
}

TEST_F(TbxRenderingTest, PixelsOfATextureThatIsNotReadableStayOutOfReach) {
    // The message names the texture, so the text is tied to the runtime's white texture. It is
    // built once and expected twice, because the read and the write must print the same.
    const std::string line =
        "Texture 'White' is not readable, the texture memory can not be accessed from scripts. You can make the "
        "texture readable in the Texture Import Settings.\n";
    testing::internal::CaptureStdout();
    // The four channels are added up so that one number shows the refused read gave a colour of
    // zeros; a white pixel would have given 4.
    const std::string read = eval("(function() local c = ZVNEngine.Texture2D.whiteTexture:GetPixel(0, 0) "
                                  "return c.r + c.g + c.b + c.a end)()");
    const std::string wrote = run("ZVNEngine.Texture2D.whiteTexture:SetPixel(0, 0, Color.New(0, 0, 0, 0))");
    // One copy comes from GetPixel and one from SetPixel. The capture spans both calls, so their
    // output arrives joined.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line);
    EXPECT_EQ(read, "0");
    // A refused write prints its message but raises no Lua error, so a script carries on after it.
    EXPECT_EQ(wrote, "");
    // Reads the native bytes directly, since GetPixel cannot show them for this texture. The
    // script tried to write zeros, and the bytes must still be 255. Other tests and the runtime
    // share this texture, so a write that got through would reach beyond this test.
    const uint8_t* white = rt::Texture2D::GetWhiteTexture()->GetRawImageData();
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[3], 255);
}

TEST_F(TbxRenderingTest, TheMasterTextureLimitReloadsTextures) {
    // The counter belongs to the process, so the test compares it with its value before the change
    // and expects one reload for the one assignment.
    const int before = rt::Texture::GetTextureReloadCount();
    ASSERT_EQ(run("ZVNEngine.Texture.masterTextureLimit = 2"), "");
    EXPECT_EQ(rt::Texture::GetMasterTextureLimit(), 2);
    EXPECT_EQ(rt::Texture::GetTextureReloadCount(), before + 1);
    EXPECT_EQ(eval("ZVNEngine.Texture.masterTextureLimit"), "2");
    // TearDown does not reset this limit, so the test restores it itself to keep later textures
    // from being made under a limit of 2.
    rt::Texture::SetMasterTextureLimit(0);
}

TEST_F(TbxRenderingTest, BlitsReachTheRuntime) {
    // The chunk makes three valid calls and three that raise errors. Three records therefore also
    // prove that the refused calls drew nothing.
    ASSERT_EQ(run(chunkOf("BlitFormsAndTheirArguments")), "");  // BlitFormsAndTheirArguments
    const std::vector<rt::BlitRecord>& blits = rt::GetBlitRecords();
    ASSERT_EQ(blits.size(), 3u);
    // A render texture as the destination gives a non-zero ID, while the nil destination of the
    // second call is recorded as 0.
    EXPECT_NE(blits[0].destID, 0);
    EXPECT_EQ(blits[0].pass, -1);  // the plain copy draws every pass of the copy material
    EXPECT_TRUE(blits[0].bindSource);
    EXPECT_EQ(blits[1].destID, 0);
    // A material without a pass number is recorded as -1, the same as the plain copy.
    EXPECT_EQ(blits[1].pass, -1);
    EXPECT_TRUE(blits[1].bindSource);
    // The third call passes 0 and false explicitly, so both values must differ from the defaults
    // seen in the first two records.
    EXPECT_EQ(blits[2].pass, 0);
    EXPECT_FALSE(blits[2].bindSource);
    // Both calls used the same material object. The IDs are compared with each other because the
    // actual number is not known beforehand.
    EXPECT_EQ(blits[1].materialID, blits[2].materialID);
    // A pass the material does not have draws nothing and says so.
    ASSERT_EQ(run("Graphics.Blit(nil, nil, Material.New(nil), 3)"), "");
    // The call with pass 3 must raise no Lua error and report through the runtime log, unlike
    // wrong argument kinds, which the binding refuses with an error.
    EXPECT_TRUE(runtimeLogContains("Invalid pass number for Graphics.Blit"));
}

TEST_F(TbxRenderingTest, SettingsReachTheManagers) {
    // A reference to the live manager, so each check below sees what the script just wrote without
    // fetching it again.
    rt::QualitySettings& q = rt::GetQualitySettings();
    // A fresh manager's switches in their order.
    EXPECT_EQ(q.m_BufferScaleFactor, 1.0f);
    EXPECT_FALSE(q.m_AfterPostGrab);
    EXPECT_FALSE(q.m_UseDepthRT);
    EXPECT_EQ(q.m_DepthRTScale, 0.5f);
    EXPECT_TRUE(q.m_BinShaderCache);
    EXPECT_FALSE(q.m_ShaderSkin);
    EXPECT_EQ(q.m_ShadowResolution, 1024);
    EXPECT_TRUE(q.m_LightmappedShadow);

    // SetDepthRT: the scale only with a second argument, 1.0 for one that is no number.
    ASSERT_EQ(run("QualitySettings.SetDepthRT(true)"), "");
    EXPECT_TRUE(q.m_UseDepthRT);
    // With one argument the scale keeps its starting 0.5, so turning the switch on does not touch
    // it.
    EXPECT_EQ(q.m_DepthRTScale, 0.5f);
    ASSERT_EQ(run("QualitySettings.SetDepthRT(true, 0.25)"), "");
    EXPECT_EQ(q.m_DepthRTScale, 0.25f);
    ASSERT_EQ(run("QualitySettings.SetDepthRT(true, 'half')"), "");
    EXPECT_EQ(q.m_DepthRTScale, 1.0f);
    EXPECT_TRUE(q.m_UseDepthRT);
    ASSERT_EQ(run("QualitySettings.SetDepthRT(false, 0.75)"), "");
    // The second argument is applied even when the flag switches the depth target off.
    EXPECT_EQ(q.m_DepthRTScale, 0.75f);
    EXPECT_FALSE(q.m_UseDepthRT);
    ASSERT_EQ(run("QualitySettings.SetDepthRT('on', 0.3)"), "");  // a flag that is no boolean: nothing
    EXPECT_EQ(q.m_DepthRTScale, 0.75f);
    // Three setters in one chunk. The first lands in the manager itself, while the other two land
    // in the current quality level, which is why they are read through GetCurrent.
    ASSERT_EQ(run("QualitySettings.SetBinShaderChache(false) QualitySettings.setAntiAliasing(4) "
                  "QualitySettings.SetAnisotropicTextures(2)"),
              "");
    EXPECT_FALSE(q.m_BinShaderCache);
    EXPECT_EQ(q.GetCurrent().antiAliasing, 4);
    EXPECT_EQ(q.GetCurrent().anisotropicTextures, 2);
    ASSERT_EQ(run("QualitySettings.SetBufferScaleFactor(0.2)"), "");
    // 0.2 is the lower end of the accepted range: QualitySettingsSwitches shows that 0.1 leaves
    // the value alone. Exact comparison works because the Lua number is narrowed to the same float
    // as 0.2f.
    EXPECT_EQ(q.m_BufferScaleFactor, 0.2f);

    // SetShadow writes the current level's shadows only.
    const int current = q.GetCurrentIndex();
    // Picks a level that is not the current one, which needs at least two levels to exist.
    const int other = current == 0 ? 1 : 0;
    // Gives the other level a value different from the 2 set next, so a setter that wrote to the
    // wrong level, or to several, would show.
    q.GetLevel(other).shadows = 1;
    ASSERT_EQ(run("QualitySettings.SetShadow(2) QualitySettings.SetShadowDistance(33)"), "");
    EXPECT_EQ(q.GetCurrent().shadows, 2);
    EXPECT_EQ(q.GetLevel(other).shadows, 1);
    // The reverse check: with the other level current, GetShadow must read its 1, and SetShadow(0)
    // must leave the first level's 2 alone. The first level is made current again before that is
    // read.
    ASSERT_TRUE(q.SetCurrentIndex(other));
    EXPECT_EQ(eval("QualitySettings.GetShadow()"), "1");
    ASSERT_EQ(run("QualitySettings.SetShadow(0)"), "");
    ASSERT_TRUE(q.SetCurrentIndex(current));
    EXPECT_EQ(eval("QualitySettings.GetShadow()"), "2");
    EXPECT_EQ(eval("QualitySettings.GetShadowDistance()"), "33");

    // The fog goes through its setter, which runs the render settings update.
    rt::RenderSettings& r = rt::GetRenderSettings();
    // Counts how often the settings were applied. Of the three setters in the next chunk just the
    // fog one raises the count, so the total grows by 1 and not by 3.
    const int applied = r.GetApplyCount();
    ASSERT_EQ(run("RenderSettings.SetFog(true) RenderSettings.SetDOF(true) RenderSettings.SetUIGrab(true)"), "");
    EXPECT_TRUE(r.m_Fog);
    EXPECT_TRUE(r.m_DOF);
    EXPECT_TRUE(r.m_UIGrab);
    EXPECT_EQ(r.GetApplyCount(), applied + 1);
    ASSERT_EQ(run("RenderSettings.SetFog('off')"), "");
    // A refused argument must not run the update either, so the count stays where it was.
    EXPECT_EQ(r.GetApplyCount(), applied + 1);

    ASSERT_EQ(run("LightmapSettings.lightMapScale = Vector4.New(1, 2, 3, 4)"), "");
    EXPECT_EQ(rt::GetLightmapSettings().m_LightMapScale, rt::Vector4f(1, 2, 3, 4));
    // Setting the scale must not spill into the add vector, which still equals a default-made
    // vector.
    EXPECT_EQ(rt::GetLightmapSettings().m_LightMapAdd, rt::Vector4f());
}

// The conversions against a reference of our own: the camera's placement and a pinhole
// projection worked out in double precision from the field of view, the aspect and the
// camera's axes, independently of the runtime's matrices.
struct Pinhole {
    // The axes must be of unit length and at right angles to one another, because the conversions
    // use plain dot products with them as camera coordinates.
    double pos[3], right[3], up[3], fwd[3];
    // tanHalf is the tangent of half the vertical field of view, so z * tanHalf is half the height
    // of the view at depth z. Multiplying by aspect, which is width over height, gives half the
    // width.
    double tanHalf, aspect, nearClip, farClip;
    double vpX, vpY, vpW, vpH;  // pixel viewport

    static double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

    // World point -> (viewport x, viewport y, depth).
    void toViewport(const double p[3], double out[3]) const {
        const double d[3] = {p[0] - pos[0], p[1] - pos[1], p[2] - pos[2]};
        const double z = dot(d, fwd), x = dot(d, right), y = dot(d, up);
        out[0] = 0.5 + 0.5 * x / (z * tanHalf * aspect);
        out[1] = 0.5 + 0.5 * y / (z * tanHalf);
        out[2] = z;
    }
    // The inverse of toViewport: 0.5 is the centre, and the distance from it is scaled back by the
    // view's half size at that depth. v[2] is measured along the forward axis and not along the
    // ray, so points of equal depth lie on a plane parallel to the near plane.
    void fromViewport(const double v[3], double out[3]) const {
        const double x = (v[0] - 0.5) * 2.0 * v[2] * tanHalf * aspect, y = (v[1] - 0.5) * 2.0 * v[2] * tanHalf;
        for (int i = 0; i < 3; ++i) out[i] = pos[i] + right[i] * x + up[i] * y + fwd[i] * v[2];
    }
};

TEST_F(TbxRenderingTest, CameraConversionsMatchAnIndependentProjection) {
    // A camera at (1, 2, -6), turned 30 degrees about y and pitched down 10, 50 degrees of
    // field of view, its viewport the right half of the lower three quarters of 640 x 480.
    ASSERT_EQ(run(R"(
        cam = GameObject.New("cam"):AddComponent("Camera")
        cam.transform.position = Vector3.New(1, 2, -6)
        cam.transform.localEulerAngles = Vector3.New(10, 30, 0)
        cam.fieldOfView = 50 cam.nearClipPlane = 0.5 cam.farClipPlane = 80
        cam.rect = {x = 0.5, y = 0, width = 0.5, height = 0.75}
    )"),
              "");
    const double kDeg = 3.14159265358979323846 / 180.0;
    // Kept positive as in the Euler angles given to Lua; the pitch turns the camera downwards,
    // which shows as the minus sign on the forward vector's y.
    const double pitch = 10 * kDeg, yaw = 30 * kDeg;
    Pinhole ph;
    // Forward of a yaw about y after a pitch about x (the Euler order: z, x, then y).
    const double fwd[3] = {std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
    // There is no roll, so the right axis stays level and depends on the yaw alone.
    const double right[3] = {std::cos(yaw), 0, -std::sin(yaw)};
    // The cross product of forward and right, in that order; swapping the two would point it
    // downwards. With no rotation, (0, 0, 1) and (1, 0, 0) give (0, 1, 0).
    const double up[3] = {fwd[1] * right[2] - fwd[2] * right[1], fwd[2] * right[0] - fwd[0] * right[2],
                          fwd[0] * right[1] - fwd[1] * right[0]};
    for (int i = 0; i < 3; ++i) {
        ph.fwd[i] = fwd[i];
        ph.right[i] = right[i];
        ph.up[i] = up[i];
    }
    ph.pos[0] = 1, ph.pos[1] = 2, ph.pos[2] = -6;
    // Half of the 50 degrees given to the camera.
    ph.tanHalf = std::tan(25 * kDeg);
    // The rectangle measured on 640 x 480: x is 0.5 * 640 = 320, the width is 320 and the height
    // is 0.75 * 480 = 360.
    ph.vpX = 320, ph.vpY = 0, ph.vpW = 320, ph.vpH = 360;
    // 320 / 360 = 0.8889, not the screen's 1.3333. The chunk does not set an aspect, so the
    // camera's own must follow its pixel rectangle as well.
    ph.aspect = ph.vpW / ph.vpH;
    ph.nearClip = 0.5, ph.farClip = 80;

    // The points lie in front of the camera and between the clip planes, at depths from about 5.1
    // to 34. For (1, 2, 0) the offset is (0, 0, 6), and with 0.853 as the forward z the depth is
    // 5.12. A new point needs a depth clear of zero.
    const double points[][3] = {{1, 2, 0}, {3, 1, 4}, {-2, 0.5, 10}, {0, 5, 2}, {6, -3, 30}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]));
        double v[3];
        ph.toViewport(p, v);
        // Screen coordinates are the viewport fraction stretched over the pixel rectangle and
        // moved by its corner. The depth passes through unchanged in world units.
        const double screen[3] = {ph.vpX + v[0] * ph.vpW, ph.vpY + v[1] * ph.vpH, v[2]};
        char vec[160];
        // Nine significant digits are enough to carry a single-precision value through text
        // without loss.
        std::snprintf(vec, sizeof vec, "Vector3.New(%.9g, %.9g, %.9g)", p[0], p[1], p[2]);
        // World to viewport and to screen.
        const std::string check =
            "local p = " + std::string(vec) +
            " local v = cam:WorldToViewportPoint(p) local s = cam:WorldToScreenPoint(p)"
            " local back = cam:ViewportToWorldPoint(v) local back2 = cam:ScreenToWorldPoint(s)"
            " local sv = cam:ScreenToViewportPoint(s) local vs = cam:ViewportToScreenPoint(v)"
            " return string.format('%.6f %.6f %.6f|%.4f %.4f %.6f|%.5f %.5f %.5f|%.5f %.5f %.5f|%.6f %.6f|%.4f %.4f',"
            " v.x, v.y, v.z, s.x, s.y, s.z, back.x, back.y, back.z, back2.x, back2.y, back2.z, sv.x, sv.y, vs.x, vs.y)";
        // Written in the same order as the script's output: viewport, screen, the world point
        // twice, then the viewport and screen pairs. The two world triples are the original point,
        // because both ways back must return to it.
        char expected[400];
        std::snprintf(expected, sizeof expected,
                      "%.6f %.6f %.6f|%.4f %.4f %.6f|%.5f %.5f %.5f|%.5f %.5f %.5f|%.6f %.6f|%.4f %.4f", v[0], v[1], v[2],
                      screen[0], screen[1], screen[2], p[0], p[1], p[2], p[0], p[1], p[2], v[0], v[1], screen[0],
                      screen[1]);
        // Starts from an empty stack, so the result or the error message is the one value on it
        // after the call.
        lua_settop(L, 0);
        ASSERT_EQ(luaL_loadstring(L, check.c_str()), 0);
        // One result is asked for. On failure the message takes its place at the top, which is
        // what gets printed.
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
        // Copied into a std::string before the pop, because the characters belong to Lua and may
        // be collected once the value is off the stack.
        const std::string got = lua_tostring(L, -1);
        lua_pop(L, 1);
        // Compare number by number, within single-precision reach.
        const std::vector<double> a = numbersOf(got), b = numbersOf(expected);
        // Has to come before the loop, which indexes b and the sixteen tolerances by a's
        // positions.
        ASSERT_EQ(a.size(), b.size()) << got;
        // One entry for each number printed, in order: viewport fractions to 1e-5, depths to 1e-4,
        // pixels to 5e-3 and world positions to 2e-3. Pixels are allowed more than fractions
        // because the same relative error is multiplied by 320 or 360. A value added to the format
        // string needs its tolerance here.
        const double tolerance[] = {1e-5, 1e-5, 1e-4, 5e-3, 5e-3, 1e-4, 2e-3, 2e-3, 2e-3, 2e-3, 2e-3, 2e-3,
                                    1e-5, 1e-5, 5e-3, 5e-3};
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tolerance[i]) << i << ": " << got;
    }

    // Rays through viewport and screen points: from the near plane, unit length, through the
    // reference's point at any depth.
    for (const auto& vp : {std::pair<double, double>(0.5, 0.5), {0.1, 0.9}, {0.8, 0.25}}) {
        SCOPED_TRACE(std::to_string(vp.first) + "," + std::to_string(vp.second));
        // The ray is expected to start on the near plane, so its origin is the reference's point
        // at depth 0.5. The second point, at depth 40, just fixes the direction.
        const double nearPt[3] = {vp.first, vp.second, ph.nearClip};
        const double farPt[3] = {vp.first, vp.second, 40.0};
        double o[3], f[3];
        ph.fromViewport(nearPt, o);
        ph.fromViewport(farPt, f);
        double d[3] = {f[0] - o[0], f[1] - o[1], f[2] - o[2]};
        // The difference of the two points is scaled to length 1, which is what the script's
        // Magnitude check also expects of the ray.
        const double len = std::sqrt(Pinhole::dot(d, d));
        for (double& c : d) c /= len;
        char args[160];
        // Holds the viewport point and the matching screen point in one text, split at the bar
        // below. Viewport (0.5, 0.5) becomes pixel (320 + 160, 180) = (480, 180), so both must
        // give the same ray.
        std::snprintf(args, sizeof args, "Vector2.New(%.9g, %.9g)|Vector2.New(%.9g, %.9g)", vp.first, vp.second,
                      ph.vpX + vp.first * ph.vpW, ph.vpY + vp.second * ph.vpH);
        const std::string both = args;
        // Returns the viewport ray in full and the screen ray as two differences from it, then the
        // direction's length and whether the value has the Ray metatable. The differences are
        // expected to be 0 and the length 1.
        const std::string call =
            "(function() local r = cam:ViewportPointToRay(" + both.substr(0, both.find('|')) +
            ") local s = cam:ScreenPointToRay(" + both.substr(both.find('|') + 1) +
            ") return string.format('%.5f %.5f %.5f %.5f %.5f %.5f %.5f %.5f %.5f %s', "
            "r.origin.x, r.origin.y, r.origin.z, r.direction.x, r.direction.y, r.direction.z, "
            "s.direction.x - r.direction.x, s.origin.y - r.origin.y, r.direction:Magnitude(), "
            "tostring(getmetatable(r) == Ray)) end)()";
        char expected[200];
        std::snprintf(expected, sizeof expected, "%.5f %.5f %.5f %.5f %.5f %.5f %.5f %.5f %.5f true", o[0], o[1], o[2],
                      d[0], d[1], d[2], 0.0, 0.0, 1.0);
        const std::string got = eval(call);
        // The parser stops at the word "true", so nine numbers are compared here and the word
        // needs the separate check at the end of the loop.
        const std::vector<double> a = numbersOf(got), b = numbersOf(expected);
        ASSERT_EQ(a.size(), b.size()) << got;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 2e-4) << i << ": " << got;
        EXPECT_NE(got.find("true"), std::string::npos) << got;
    }
}

TEST_F(TbxRenderingTest, OrthographicConversionsAndRays) {
    // An orthographic camera at the origin looking along +z, 2 high, over the whole 640 x 480:
    // viewport x spans 2 * size * aspect, rays all run along +z.
    ASSERT_EQ(run(R"(
        cam = GameObject.New("o"):AddComponent("Camera")
        cam.orthographic = true cam.orthographicSize = 2 cam.nearClipPlane = 1 cam.farClipPlane = 11
    )"),
              "");
    // Half the view's width: size times aspect, 2 * 640 / 480 = 2.6667. A point that far to the
    // right and 2 down sits at the viewport's lower right corner, (1, 0), and its distance of 5
    // does not affect that.
    const double halfW = 2.0 * 640.0 / 480.0;
    EXPECT_EQ(eval("(function() local v = cam:WorldToViewportPoint(Vector3.New(" + std::to_string(halfW) +
                   ", -2, 5)) return string.format('%.4f %.4f %.4f', v.x, v.y, v.z) end)()"),
              "1.0000 0.0000 5.0000");
    // Viewport 0.25 lies a quarter of the width left of the centre: (0.25 - 0.5) * 2 * 2.6667 =
    // -1.3333. For y, (0.75 - 0.5) * 2 * 2 = 1. The depth is carried over as z.
    EXPECT_EQ(eval("(function() local p = cam:ViewportToWorldPoint(Vector3.New(0.25, 0.75, 3)) "
                   "return string.format('%.4f %.4f %.4f', p.x, p.y, p.z) end)()"),
              "-1.3333 1.0000 3.0000");
    // Pixel (480, 120) is viewport (0.75, 0.25), which gives x 1.3333 and y -1. The origin's z of
    // 1 is the near plane, and the direction has no sideways part even though the point is off
    // centre.
    EXPECT_EQ(eval("(function() local r = cam:ScreenPointToRay(Vector2.New(480, 120)) "
                   "return string.format('%.4f %.4f %.4f %.4f %.4f %.4f', r.origin.x, r.origin.y, r.origin.z, "
                   "r.direction.x, r.direction.y, r.direction.z) end)()"),
              "1.3333 -1.0000 1.0000 0.0000 0.0000 1.0000");
}

// The camera hook is a plain function that cannot capture anything, so the Lua state it evaluates
// in has to be reached through a variable at namespace scope. It must be set before the hook is
// installed.
lua_State* s_hookState = nullptr;
// The names seen by the hook, in the order the cameras were rendered.
std::vector<std::string> s_current;
// Asks Lua and ignores the camera passed in, because the point is what a script sees in
// Camera.current during that camera's render.
void recordCurrent(rt::Camera&) { s_current.push_back(zvtest::luaEval(s_hookState, "Camera.current.name")); }

TEST_F(TbxRenderingTest, CurrentIsTheCameraBeingRendered) {
    // The camera made first gets the higher depth, so a result in creation order would be told
    // apart from one in depth order.
    ASSERT_EQ(run("a = GameObject.New('first'):AddComponent('Camera') a.depth = 1 "
                  "b = GameObject.New('second'):AddComponent('Camera')"),
              "");
    // State and list are made ready before the hook goes in, since RenderCameras calls it straight
    // away.
    s_hookState = L;
    s_current.clear();
    rt::SetCameraRenderHook(recordCurrent);
    rt::RenderCameras();
    // Taken out again because the Lua state goes away with the test, and a later render must not
    // evaluate in it.
    rt::SetCameraRenderHook(nullptr);
    EXPECT_EQ(s_current, (std::vector<std::string>{"second", "first"}));  // in ascending depth
    // Rendering must clear the current camera when it is done, not leave the last one behind.
    EXPECT_EQ(eval("Camera.current == nil"), "true");
}

TEST_F(TbxRenderingTest, CamerasCullByMaskAndLayerDistance) {
    // Cubes straight ahead of a camera at the origin, on layers 3 and 4, at 5 and 20 along
    // its view, and one 20 away to the side but only 5 along the view.
    ASSERT_EQ(run(R"(
        cam = GameObject.New("cam"):AddComponent("Camera")
        local maker = GameObject.New("maker")
        local function cube(name, layer, x, z)
            local c = maker:CreatePrimitive(3) c.name = name c.layer = layer
            c.transform.position = Vector3.New(x, 0, z)
        end
        cube("near3", 3, 0, 5) cube("far3", 3, 0, 20) cube("far4", 4, 0, 20) cube("side3", 3, 19.4, 5)
        cam.fieldOfView = 170
    )"),
              "");
    // Runs the culling for the script's camera and joins the names of the visible renderers, each
    // followed by a blank. The order is part of the comparison. The camera is fetched again at
    // each call, so changes made by the chunks in between take effect.
    auto seen = [&]() {
        lua_getglobal(L, "cam");
        auto* cam = static_cast<rt::Camera*>(static_cast<rt::Object*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        std::vector<rt::Renderer*> visible;
        rt::CullSceneRenderers(*cam, visible);
        std::string names;
        for (rt::Renderer* r : visible) names += r->GetName() + " ";
        return names;
    };
    // The very wide field of view is what lets the side cube in: it lies atan(19.4 / 5), about
    // 75.5 degrees, off the axis, inside the 85 degrees of half the vertical angle. This first
    // list is the baseline for the steps below.
    EXPECT_EQ(seen(), "near3 far3 far4 side3 ");
    // The key is the layer number, so layer 3 gets a limit of 10 while layer 4 has none. That
    // drops the cube at 20 on layer 3 and keeps the one at the same place on layer 4.
    ASSERT_EQ(run("cam.layerCullDistances = {[3] = 10}"), "");
    EXPECT_EQ(seen(), "near3 far4 side3 ");       // along the view: the side cube is only 5 away
    ASSERT_EQ(run("cam.cullSpherical = true"), "");
    // The distance is now sqrt(19.4 * 19.4 + 5 * 5) = 20.03, beyond the limit of 10, although the
    // depth along the view is still 5.
    EXPECT_EQ(seen(), "near3 far4 ");             // from the camera: the side cube is 20 away
    // 16 is 1 << 4, so the mask lets through layer 4 alone, and the near cube on layer 3 goes as
    // well.
    ASSERT_EQ(run("cam.cullingMask = 16"), "");
    EXPECT_EQ(seen(), "far4 ");
}

TEST_F(TbxRenderingTest, AReplacementShaderDrawsTheRenderersWhoseTagMatches) {
    // Stands in as the graphics device and records calls, so the test can read which shader passes
    // were set. It lives on the stack and must be taken out of the runtime before the test
    // returns.
    rt::RecordingGfxDevice device(nullptr);
    rt::SetGfxDevice(&device);
    ASSERT_EQ(run(R"(
        local camObject = GameObject.New("cam")
        camObject.transform.position = Vector3.New(0, 0, -5)
        cam = camObject:AddComponent("Camera")
        local maker = GameObject.New("maker")
        local opaque = maker:CreatePrimitive(5)                    -- the default material: "Opaque"
        local gui = maker:CreatePrimitive(5)
        gui:GetComponent("Renderer").material = Material.New(Shader.Find("GUI/Text"))   -- "Transparent"
    )"),
              "");
    // Renders one round and returns the shader name of each pass set, in order. The earlier calls
    // are cleared first so that one round's passes are not mixed with the last one's.
    auto passes = [&]() {
        device.ClearCalls();
        rt::RenderCameras();
        std::string names;
        for (const rt::GfxCall& c : device.CallsOf(rt::GfxCallKind::SetShaderPass)) names += c.name + " ";
        return names;
    };
    // The baseline without a replacement: one pass for each of the two objects, drawn with its own
    // shader.
    EXPECT_EQ(passes(), "Default GUI/Text ");  // opaque before transparent
    ASSERT_EQ(run("cam:SetReplacementShader(Shader.Find('GUI/Texture-gray'), 'RenderType')"), "");
    // The tag 'RenderType' is compared between the replacement and each object's own shader. The
    // "Opaque" object does not match and is left out altogether, not drawn with its own shader.
    EXPECT_EQ(passes(), "GUI/Texture-gray ");  // only the "Transparent" one has the replacement's tag value
    ASSERT_EQ(run("cam:SetReplacementShader(Shader.Find('Hidden/BlitCopy'), '')"), "");
    // This time both objects are drawn with the replacement, so the opaque one left out above is
    // back.
    EXPECT_EQ(passes(), "Hidden/BlitCopy Hidden/BlitCopy ");
    // A nil shader ends the replacement even though a tag is still given, and both objects return
    // to their own shaders.
    ASSERT_EQ(run("cam:SetReplacementShader(nil, 'RenderType')"), "");
    EXPECT_EQ(passes(), "Default GUI/Text ");
    // Leaving the argument out is not the same as passing nil: the call is refused with an error.
    EXPECT_EQ(run("cam:SetReplacementShader()"), "ferror in function 'Camera_USER_SetReplacementShader'.");
    // The scene is emptied while the recording device is still in place, and the device is taken
    // out before it goes out of scope. The runtime is left with no pointer to it.
    rt::GameObject::DestroyAll();
    rt::SetGfxDevice(nullptr);
}

}  // namespace
