// The runtime's own shader programs, registered under the names the 2D layer and the effects
// look up, and the two 3D shaders "Default" and "Diffuse". All are GLSL ES 1.00 (they build on
// OpenGL ES 2 and 3 contexts alike). All but "Diffuse" share one vertex program: positions
// arrive already transformed into the 2D layer's world, so the vertex program only applies
// projection x view x world.
//
// The combined colour-and-alpha layout ("rgbalpha", textures of alpha kind 1): the image is
// twice as tall as the picture. Its upper half (the first rows of the image, v from 0 to
// 0.5) holds the colour; its lower half holds the alpha as grey, at the same place within its
// half. Texture coordinates address the colour half; the alpha is read from the red channel
// 0.5 further down in v. This suits formats without alpha (ETC1) that carry their own alpha.
//
// A separate alpha texture ("alphatex", alpha kind 2) is read from its red channel too: such
// textures are grey images (an ETC1 file of the alpha, or RGB of it).
#include <memory>

#include "platform/runtime/gfx/Shader.h"

namespace rt {
namespace {

const char* const kVertex = R"(
attribute vec3 zv_Vertex;
attribute vec4 zv_Color;
attribute vec2 zv_TexCoord0;
uniform highp mat4 zv_MatrixMVP;
varying mediump vec4 v_Color;
varying highp vec2 v_UV;
void main() {
    gl_Position = zv_MatrixMVP * vec4(zv_Vertex, 1.0);
    v_Color = zv_Color;
    v_UV = zv_TexCoord0;
}
)";

// Fragment programs are assembled from a head, a colour expression and a tail.
const char* const kHead = R"(
precision mediump float;
varying mediump vec4 v_Color;
varying highp vec2 v_UV;
)";

const char* const kGrayTail = R"(
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(l, l, l, c.a);
}
)";

const char* const kPlainTail = R"(
    gl_FragColor = c;
}
)";

// The lit program: positions arrive in the object's space and are lit in the world's. The
// meshes carry no normals, so each triangle is lit with its own face normal, taken from how
// the world position changes across the screen and turned towards the viewer (faces a camera
// sees face it). The colour is _Color x _MainTex x the vertex colour; its rgb is lit by the
// ambient colour plus each light's colour times max(0, n . l) (l towards the light: a
// direction for directional lights, from the surface to a point light's position, which has
// no fall-off). Alpha is not lit.
const char* const kLitVertex = R"(
attribute vec3 zv_Vertex;
attribute vec4 zv_Color;
attribute vec2 zv_TexCoord0;
uniform highp mat4 zv_MatrixMVP;
uniform highp mat4 zv_MatrixM;
varying mediump vec4 v_Color;
varying highp vec2 v_UV;
varying highp vec3 v_World;
void main() {
    gl_Position = zv_MatrixMVP * vec4(zv_Vertex, 1.0);
    v_World = (zv_MatrixM * vec4(zv_Vertex, 1.0)).xyz;
    v_Color = zv_Color;
    v_UV = zv_TexCoord0;
}
)";

const char* const kLitFragment = R"(#extension GL_OES_standard_derivatives : enable
precision highp float;
varying mediump vec4 v_Color;
varying highp vec2 v_UV;
varying highp vec3 v_World;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 zv_Viewer;
uniform vec4 zv_Ambient;
uniform vec4 zv_LightPosition[4];
uniform vec4 zv_LightColor[4];
void main() {
    vec4 albedo = texture2D(_MainTex, v_UV) * _Color * v_Color;
    vec3 n = normalize(cross(dFdx(v_World), dFdy(v_World)));
    vec3 towardsViewer = zv_Viewer.xyz - v_World * zv_Viewer.w;
    if (dot(n, towardsViewer) < 0.0) n = -n;
    vec3 light = zv_Ambient.rgb;
    for (int i = 0; i < 4; ++i) {
        vec3 l = normalize(zv_LightPosition[i].xyz - v_World * zv_LightPosition[i].w);
        light += zv_LightColor[i].rgb * max(dot(n, l), 0.0);
    }
    gl_FragColor = vec4(albedo.rgb * light, albedo.a);
}
)";

std::string Fragment(const char* uniforms, const char* body, bool gray) {
    return std::string(kHead) + uniforms + "void main() {\n" + body + (gray ? kGrayTail : kPlainTail);
}

const char* const kMainTex = "uniform sampler2D _MainTex;\n";
const char* const kMainAndAlphaTex = "uniform sampler2D _MainTex;\nuniform sampler2D _AlphaTex;\n";

const char* const kTextureBody = "    vec4 c = texture2D(_MainTex, v_UV) * v_Color;\n";
const char* const kAlphaTexBody =
    "    vec4 c = vec4(texture2D(_MainTex, v_UV).rgb, texture2D(_AlphaTex, v_UV).r) * v_Color;\n";
const char* const kRGBAlphaBody =
    "    vec4 c = vec4(texture2D(_MainTex, v_UV).rgb, texture2D(_MainTex, v_UV + vec2(0.0, 0.5)).r) * v_Color;\n";

ShaderPropertyInfo Prop(const char* name, ShaderPropertyType type, Vector4f value = Vector4f()) {
    ShaderPropertyInfo p;
    p.name = name;
    p.type = type;
    p.defaultValue = value;
    return p;
}

const uint32_t kAllChannels = kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord0;

Shader* Add(const char* name, const std::string& fragment, std::vector<ShaderPropertyInfo> props, int queue = 3000,
            uint32_t channels = kAllChannels, const char* vertex = kVertex) {
    ShaderPass pass;
    pass.vertexSource = vertex;
    pass.fragmentSource = fragment;
    pass.channels.m_Channels = channels;
    std::vector<ShaderPass> passes;
    passes.push_back(std::move(pass));
    Shader* shader = Shader::Register(std::make_unique<Shader>(name, std::move(passes), std::move(props), queue));
    // Queues from 2500 on draw after the opaque geometry, blended.
    shader->SetTag("RenderType", queue >= 2500 ? "Transparent" : "Opaque");
    if (queue >= 2500) shader->SetTag("Queue", "Transparent");
    return shader;
}

}  // namespace

void RegisterBuiltinShaders() {
    const auto tex = [] { return std::vector<ShaderPropertyInfo>{Prop("_MainTex", ShaderPropertyType::Texture)}; };
    const auto texAlpha = [] {
        return std::vector<ShaderPropertyInfo>{Prop("_MainTex", ShaderPropertyType::Texture),
                                               Prop("_AlphaTex", ShaderPropertyType::Texture)};
    };

    // The 3D shaders: "_Color" (white unless set) times "_MainTex" (white unless set) times
    // the vertex colour; "Default" unlit, "Diffuse" lit as above.
    const auto colourTex = [] {
        return std::vector<ShaderPropertyInfo>{Prop("_Color", ShaderPropertyType::Color, Vector4f(1, 1, 1, 1)),
                                               Prop("_MainTex", ShaderPropertyType::Texture)};
    };
    Add("Default",
        Fragment("uniform sampler2D _MainTex;\nuniform vec4 _Color;\n",
                 "    vec4 c = texture2D(_MainTex, v_UV) * _Color * v_Color;\n", false),
        colourTex(), 2000);
    Add("Diffuse", kLitFragment, colourTex(), 2000, kAllChannels, kLitVertex);
    // The copy of a full-screen blit: the source as it is.
    Add("Hidden/BlitCopy", Fragment(kMainTex, "    vec4 c = texture2D(_MainTex, v_UV);\n", false), tex(), 2000);
    Add("Internal-GUITexture", Fragment(kMainTex, kTextureBody, false), tex());
    Shader::RegisterBuiltin("Internal-GUITexture.shader", "Internal-GUITexture");

    Add("GUI/Texture", Fragment(kMainTex, kTextureBody, false), tex());
    Add("GUI/Texture-alphatex", Fragment(kMainAndAlphaTex, kAlphaTexBody, false), texAlpha());
    Add("GUI/Texture-rgbalpha", Fragment(kMainTex, kRGBAlphaBody, false), tex());
    Add("GUI/Text", Fragment(kMainTex, "    vec4 c = vec4(v_Color.rgb, v_Color.a * texture2D(_MainTex, v_UV).a);\n", false),
        tex());
    Add("GUI/Texture-gray", Fragment(kMainTex, kTextureBody, true), tex());
    Add("GUI/Texture-alphatex-gray", Fragment(kMainAndAlphaTex, kAlphaTexBody, true), texAlpha());
    Add("GUI/Texture-rgbalpha-gray", Fragment(kMainTex, kRGBAlphaBody, true), tex());

    // Particles: the colour scaled by "_AddPower" (drawn with additive blending by their users).
    const auto additive = [&] {
        auto p = tex();
        p.push_back(Prop("_AddPower", ShaderPropertyType::Float, Vector4f(1, 0, 0, 0)));
        return p;
    };
    const char* const kPower = "uniform float _AddPower;\n";
    Add("zvn/UiPS-Addtive",
        Fragment((std::string(kMainTex) + kPower).c_str(),
                 "    vec4 c = texture2D(_MainTex, v_UV) * v_Color;\n    c.rgb *= _AddPower;\n", false),
        additive());
    Add("zvn/UiPS-Additive-A",
        Fragment((std::string(kMainTex) + kPower).c_str(),
                 (std::string(kRGBAlphaBody) + "    c.rgb *= _AddPower;\n").c_str(), false),
        additive());

    Add("zvn/uiPrimitives", Fragment("", "    vec4 c = v_Color;\n", false), {}, 3000,
        kChannelMaskPosition | kChannelMaskColor);
    Add("zvn/Alpha-UVOffset",
        Fragment("uniform sampler2D _MainTex;\nuniform vec4 _UVOffset;\nuniform vec4 _Color;\n",
                 "    vec4 c = texture2D(_MainTex, v_UV + _UVOffset.xy) * _Color * v_Color;\n", false),
        {Prop("_MainTex", ShaderPropertyType::Texture), Prop("_UVOffset", ShaderPropertyType::Vector),
         Prop("_Color", ShaderPropertyType::Color, Vector4f(1, 1, 1, 1))});
}

}  // namespace rt
