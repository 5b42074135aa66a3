/*
 * Draws through OpenGL ES 3, or ES 2 where 3 cannot be had, into an offscreen framebuffer over an
 * EGL context without a surface. Blend, raster, depth, stencil, viewport and scissor state is
 * recorded in m_State and passed to GL at once, while the matrices wait there for the draw. A draw
 * uses the program picked by the last SetShaderPass and the property block set since the previous
 * draw. Textures, render targets, meshes and programs sit in maps keyed by the runtime's ids, with
 * their GL objects made on first use. Create makes the context current on its own thread, and the
 * other calls rely on that.
 */
#include "platform/runtime/gfx/GlesGfxDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/shaders/BuiltinShaderParams.h"
#include "platform/runtime/shaders/ProgramBinaryCache.h"

namespace rt {
namespace {

// The GL side of a runtime texture. The name may exist before any image does, when only filter and
// wrap were set; format then stays kTexFormatNone and TextureName hands out the white texture
// instead.
struct TextureEntry {
    GLuint name = 0;
    TextureFormat format = kTexFormatNone;
    // Decides whether ApplyParams may choose a mipmapped minifying filter, so it has to match the
    // levels really uploaded.
    int mipCount = 1;
    TextureFilterMode filter = TextureFilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Clamp;
};

// The framebuffer of a render texture; its colour is the texture entry of the same number.
struct TargetEntry {
    GLuint fbo = 0;
    // Stays 0 when the target was asked for with no depth bits; deletion tests for that.
    GLuint depth = 0;
    int width = 0, height = 0, depthBits = 0;
};

// The vertex and index buffer of a mesh, with the version of the data they hold. The uploaded flag
// is separate because version 0 may also be the version of the first real data.
struct MeshEntry {
    GLuint vbo = 0;
    GLuint ibo = 0;
    uint32_t version = 0;
    bool uploaded = false;
};

// How SetUniform fetches and sends a value. Types outside the first four become Other and are left
// unset.
enum class UniformKind { Sampler, Float, Vec4, Mat4, Other };

// An active uniform that takes its value from property blocks, built-in rows or shader defaults,
// found once when the program is made so that a draw does no name lookups in GL.
struct ProgramUniform {
    GLint location;
    int nameID;
    UniformKind kind;
    int unit;     // samplers only
    int builtin;  // the built-in row of its name and kind, -1 for none
};

// A linked program with its locations. A location of -1 means the program does not use that input,
// and DrawBuffers skips it. A pass that failed to build keeps its entry with failed set, so it is
// logged once and not compiled again at every draw.
struct Program {
    GLuint program = 0;
    bool failed = false;
    GLint attribPosition = -1, attribColor = -1, attribUV = -1;
    GLint mvp = -1, alphaRef = -1;
    // The lit programs' inputs: the world matrix, where the viewer is, the scene's lights.
    GLint world = -1, viewer = -1, ambient = -1, lightPosition = -1, lightColor = -1;
    std::vector<ProgramUniform> uniforms;
    // Not owned. SetUniform reads property defaults through it at each draw, so the shader must
    // still exist whenever its program is drawn with.
    const Shader* shader = nullptr;
    bool fromBinary = false;  // loaded from the program-binary cache
};

// Where the viewer is for the lit programs, in world space: the eye (x, y, z, 1) under a
// perspective projection, the direction towards the viewer (x, y, z, 0) under an orthographic
// one (the way the projection's depth falls).
Vector4f ViewerInWorld(const Matrix4x4f& view, const Matrix4x4f& projection) {
    Matrix4x4f cameraToWorld;
    // A view with no inverse, such as one scaled to zero, has no eye position; a fixed direction
    // along +z keeps the lighting inputs finite.
    if (!view.Invert(cameraToWorld)) return Vector4f(0, 0, 1, 0);
    // An orthographic projection has 0, 0, 0, 1 as its last row, so w stays 1. A depth term in
    // that row, or a last element other than 1, means a perspective divide, and the eye is then
    // the view-space origin taken to world space.
    if (projection.Get(3, 2) != 0.0f || projection.Get(3, 3) != 1.0f) {
        const Vector3f eye = cameraToWorld.MultiplyPoint3(Vector3f(0, 0, 0));
        return Vector4f(eye.x, eye.y, eye.z, 1);
    }
    // With a negative depth scale, as in GL's own orthographic matrix (-2 / (far - near)), depth
    // grows towards -z, so the viewer lies towards +z. A positive scale turns this round and gives
    // -1. The vector is carried as a direction, so the camera's position has no part in it.
    const Vector3f towards =
        NormalizeSafe(cameraToWorld.MultiplyVector3(Vector3f(0, 0, projection.Get(2, 2) > 0.0f ? -1.0f : 1.0f)));
    return Vector4f(towards.x, towards.y, towards.z, 0);
}

GLenum GLFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    // Reached only by a value outside the cases above, which then acts as One.
    return GL_ONE;
}

// Values without a case of their own, Disabled among them, pass always. SetDepthState handles
// Disabled before it gets here; for stencil faces it means a test that always passes.
GLenum GLCompare(CompareFunc f) {
    switch (f) {
        case CompareFunc::Never: return GL_NEVER;
        case CompareFunc::Less: return GL_LESS;
        case CompareFunc::Equal: return GL_EQUAL;
        case CompareFunc::LessEqual: return GL_LEQUAL;
        case CompareFunc::Greater: return GL_GREATER;
        case CompareFunc::NotEqual: return GL_NOTEQUAL;
        case CompareFunc::GreaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// Values without a case leave the stencil buffer as it is.
GLenum GLStencilOp(StencilOp op) {
    switch (op) {
        case StencilOp::Zero: return GL_ZERO;
        case StencilOp::Replace: return GL_REPLACE;
        case StencilOp::IncrSat: return GL_INCR;
        case StencilOp::DecrSat: return GL_DECR;
        case StencilOp::Invert: return GL_INVERT;
        case StencilOp::IncrWrap: return GL_INCR_WRAP;
        case StencilOp::DecrWrap: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

// Pixel transfer of the uncompressed formats: format, type.
bool UncompressedLayout(TextureFormat f, GLenum& format, GLenum& type) {
    // The format found here also serves as the internal format, since ES 2 wants the two to be
    // equal in glTexImage2D.
    switch (f) {
        case kTexFormatAlpha8: format = GL_ALPHA; type = GL_UNSIGNED_BYTE; return true;
        case kTexFormatRGB24: format = GL_RGB; type = GL_UNSIGNED_BYTE; return true;
        case kTexFormatRGBA32: format = GL_RGBA; type = GL_UNSIGNED_BYTE; return true;
        case kTexFormatRGB565: format = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; return true;
        case kTexFormatRGBA4444: format = GL_RGBA; type = GL_UNSIGNED_SHORT_4_4_4_4; return true;
        // The outputs are left untouched; callers take false as the sign to try the compressed
        // formats.
        default: return false;
    }
}

// Looks for a whole word in the space-separated list. A plain substring search would find
// GL_EXT_texture_compression_s3tc inside GL_EXT_texture_compression_s3tc_srgb and report support
// that is not there.
bool HasExtension(const std::string& all, const char* name) {
    const size_t n = std::strlen(name);
    // A hit inside a longer name does not end the search, because the exact name may still follow;
    // it goes on one character further.
    for (size_t pos = all.find(name); pos != std::string::npos; pos = all.find(name, pos + 1)) {
        const bool startOk = pos == 0 || all[pos - 1] == ' ';
        const bool endOk = pos + n == all.size() || all[pos + n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

std::string ShaderLog(GLuint object, bool program) {
    GLint len = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    // GL counts the terminating zero in the length and reports 0 for no log. At least one byte is
    // kept so that &text[0] is a real zero-terminated buffer.
    std::string text(static_cast<size_t>(len > 0 ? len : 1), '\0');
    if (program) glGetProgramInfoLog(object, len, nullptr, &text[0]);
    else glGetShaderInfoLog(object, len, nullptr, &text[0]);
    // Going through c_str drops the terminator and anything after it, which would otherwise count
    // towards the string's length.
    return text.c_str();
}

// Returns a shader object that the caller must delete, or 0 with the compiler's log in error. The
// failed object is deleted here, after its log has been read.
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = ShaderLog(s, false);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// The context and everything created in it. Its methods expect the context to be current.
struct GlesGfxDevice::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // The device's own target, drawn to whenever no render texture is set.
    GLuint fbo = 0, colorRB = 0, depthRB = 0;
    // A single white texel that stands in for textures that are missing or have no image yet.
    GLuint white = 0;
    int width = 0, height = 0;
    bool es3 = false;
    GLint programBinaryFormats = 0;  // the driver's (ES 3); none: no program-binary cache
    std::string renderer;
    std::string extensions;

    // Both maps use the texture's id: a render texture has an entry in each, and its colour image
    // belongs to the one in textures.
    std::unordered_map<uint32_t, TextureEntry> textures;
    std::unordered_map<uint32_t, TargetEntry> targets;
    // The framebuffer drawing goes to, kept so that Target can bind another one while building it
    // and then put this one back.
    GLuint currentFbo = 0;
    // The height of the current target, which SetViewport needs to turn a distance from the top
    // into one from the bottom.
    int currentHeight = 0;
    std::unordered_map<uint32_t, MeshEntry> meshes;
    // Entries are not erased while the device lives, and an unordered_map keeps its elements in
    // place when it grows, so current and the pointers from GetProgram stay good.
    std::unordered_map<uint64_t, Program> programs;
    // Null after a pass that failed to build; draws are then skipped.
    Program* current = nullptr;
    int sourceBuilds = 0;  // programs compiled and linked from their texts
    // A copy, so the caller may change or drop its block between SetShaderPass and the draw.
    MaterialPropertyBlock materialValues;
    // Not owned, and used up by the next DrawBuffers call, so the block has to live until then.
    const MaterialPropertyBlock* pendingBlock = nullptr;
    GLsync lastFrame = nullptr;  // the fence that ended the frame before the current one

    // Waits for a fence in slices, so a context that never gets there is reported, not hung on.
    void Await(GLsync fence) {
        const GLuint64 kSlice = 1000000000ull;  // 1 s
        const int kSlices = 10;
        for (int i = 0; i < kSlices; ++i) {
            // The flush bit makes sure the fence itself has been sent to the GPU; without it the
            // wait could be for a command still queued on this side.
            const GLenum r = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSlice);
            if (r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED) return;
            // A timeout starts another slice, up to 10 s in all. Any other result is a failed
            // wait, which would fail again, so it goes straight to the message.
            if (r != GL_TIMEOUT_EXPIRED) break;
        }
        LogMessage(kLogError, "GLES: a frame was not drawn within %d s; going on without it", kSlices);
    }

    // No draw or read surface is bound, so all drawing has to go to framebuffer objects.
    bool MakeCurrent() const { return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE; }

    // Frees the framebuffer and depth buffer but leaves the colour texture, which DeleteTexture or
    // the destructor removes. An id with no target is ignored.
    void DeleteTarget(uint32_t id) {
        auto it = targets.find(id);
        if (it == targets.end()) return;
        // Deleting the bound framebuffer would make GL fall back to framebuffer 0, which has no
        // surface here. The device's own target takes its place first, with its height.
        if (currentFbo == it->second.fbo) {
            currentFbo = fbo;
            currentHeight = height;
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        }
        glDeleteFramebuffers(1, &it->second.fbo);
        if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
        targets.erase(it);
    }

    // The framebuffer of a render texture, made (or made again at another size) on demand;
    // 0 when the context refuses it.
    GLuint Target(TextureID id, int w, int h, int depthBits) {
        auto it = targets.find(id.m_ID);
        // Any difference in size or depth throws the old target away; the code below then builds a
        // new one on the same texture name.
        if (it != targets.end() && (it->second.width != w || it->second.height != h || it->second.depthBits != depthBits))
            DeleteTarget(id.m_ID);
        // Looked up again because DeleteTarget may have erased the entry that the iterator pointed
        // to.
        it = targets.find(id.m_ID);
        if (it != targets.end()) return it->second.fbo;

        TextureEntry& e = Entry(id);
        glBindTexture(GL_TEXTURE_2D, e.name);
        // Gives the texture fresh storage with undefined contents, replacing any image it had;
        // what is drawn must cover or clear it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        e.format = kTexFormatRGBA32;
        e.mipCount = 1;
        // Comes after mipCount is set to 1. With a mipmapped filter left from an earlier upload,
        // the single level would make the texture incomplete for sampling.
        ApplyParams(e);
        TargetEntry t;
        t.width = w;
        t.height = h;
        t.depthBits = depthBits;
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.name, 0);
        if (depthBits > 0) {
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            // Above 16 bits one packed buffer serves both depth and stencil, so 24 gives 24 bits
            // of depth and 8 of stencil. From 1 to 16 there is a 16-bit depth buffer and no
            // stencil.
            const bool stencil = depthBits > 16;
            glRenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
            if (stencil) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        }
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        // Building leaves the drawing target as it was; SetRenderTarget does the actual switch.
        glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            LogMessage(kLogError, "GLES: render texture %u (%d x %d, depth %d) is incomplete (0x%x)", id.m_ID, w, h,
                       depthBits, status);
            // The half-made target is not recorded, so the next request for it tries again. The
            // texture entry and its storage remain.
            glDeleteFramebuffers(1, &t.fbo);
            if (t.depth) glDeleteRenderbuffers(1, &t.depth);
            return 0;
        }
        targets.emplace(id.m_ID, t);
        return t.fbo;
    }

    // Finds or makes the entry and makes sure it has a GL name. It marks no image as present:
    // format stays kTexFormatNone until an upload or Target sets it.
    TextureEntry& Entry(TextureID id) {
        TextureEntry& e = textures[id.m_ID];
        if (!e.name) glGenTextures(1, &e.name);
        return e;
    }

    // Sends filter and wrap to GL, and leaves the texture bound on the active unit. It must run
    // again whenever the mip count changes, as that changes the minifying filter.
    void ApplyParams(const TextureEntry& e) {
        const bool mips = e.mipCount > 1;
        // Magnifying has no mip levels to choose from, so bilinear and trilinear share GL_LINEAR
        // there and differ only in how they minify.
        GLenum minF = GL_LINEAR, magF = GL_LINEAR;
        switch (e.filter) {
            case TextureFilterMode::Point:
                minF = mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
                magF = GL_NEAREST;
                break;
            case TextureFilterMode::Bilinear:
                minF = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
                break;
            case TextureFilterMode::Trilinear:
                minF = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
                break;
        }
        // One mode serves both axes, and whatever is not Repeat is clamped to the edge.
        const GLenum wrap = e.wrap == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glBindTexture(GL_TEXTURE_2D, e.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minF));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magF));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    }

    // The internal format of a compressed runtime format on this context; 0 when unsupported.
    GLenum CompressedFormat(TextureFormat f) const {
        const bool s3tc = HasExtension(extensions, "GL_EXT_texture_compression_s3tc");
        switch (f) {
            case kTexFormatETC1:
                // The extension's own format comes first. Without it, an ES 3 context takes the
                // same bytes as ETC2, while ES 2 has nothing to decode them with.
                if (HasExtension(extensions, "GL_OES_compressed_ETC1_RGB8_texture")) return GL_ETC1_RGB8_OES;
                return es3 ? GL_COMPRESSED_RGB8_ETC2 : 0;  // ETC2 decoders read ETC1 data
            case kTexFormatETC2RGB: return es3 ? GL_COMPRESSED_RGB8_ETC2 : 0;
            case kTexFormatETC2RGBA1: return es3 ? GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2 : 0;
            case kTexFormatETC2RGBA8: return es3 ? GL_COMPRESSED_RGBA8_ETC2_EAC : 0;
            case kTexFormatDXT1:
                // The RGB variant is used, so texels that DXT1 codes as transparent are sampled as
                // opaque.
                return s3tc || HasExtension(extensions, "GL_EXT_texture_compression_dxt1")
                           ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT
                           : 0;
            case kTexFormatDXT3:
                return s3tc || HasExtension(extensions, "GL_ANGLE_texture_compression_dxt3")
                           ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                           : 0;
            case kTexFormatDXT5:
                return s3tc || HasExtension(extensions, "GL_ANGLE_texture_compression_dxt5")
                           ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
                           : 0;
            default: break;
        }
        // ASTC and PVRTC are tested as families after the switch, since a single extension decides
        // for each whole family.
        if (IsASTCTextureFormat(f)) {
            if (!HasExtension(extensions, "GL_KHR_texture_compression_astc_ldr")) return 0;
            switch (f) {
                case kTexFormatASTC4x4: return GL_COMPRESSED_RGBA_ASTC_4x4_KHR;
                case kTexFormatASTC5x5: return GL_COMPRESSED_RGBA_ASTC_5x5_KHR;
                case kTexFormatASTC6x6: return GL_COMPRESSED_RGBA_ASTC_6x6_KHR;
                case kTexFormatASTC8x8: return GL_COMPRESSED_RGBA_ASTC_8x8_KHR;
                case kTexFormatASTC10x10: return GL_COMPRESSED_RGBA_ASTC_10x10_KHR;
                // Whatever ASTC value has no case above is taken as 12x12.
                default: return GL_COMPRESSED_RGBA_ASTC_12x12_KHR;
            }
        }
        // Depends on the enum's order: a value between the two ends without a case of its own is
        // treated as PVRTC4A.
        if (f >= kTexFormatPVRTC2 && f <= kTexFormatPVRTC4A) {
            if (!HasExtension(extensions, "GL_IMG_texture_compression_pvrtc")) return 0;
            switch (f) {
                case kTexFormatPVRTC2: return GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
                case kTexFormatPVRTC2A: return GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
                case kTexFormatPVRTC4: return GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
                default: return GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
            }
        }
        return 0;
    }

    // Returns the program for a shader pass, building it on first use, or null when it does not
    // build. The failure is remembered as well, so later calls return null at once.
    Program* GetProgram(const Shader& shader, int pass) {
        // The pass takes the low 8 bits and the shader id the bits above: id 5 with pass 2 gives 5
        // * 256 + 2 = 1282. Pass numbers have to stay below 256 for the keys to be distinct.
        const uint64_t key = (static_cast<uint64_t>(shader.GetShaderID()) << 8) | static_cast<uint64_t>(pass & 0xFF);
        auto it = programs.find(key);
        if (it != programs.end()) return it->second.failed ? nullptr : &it->second;
        Program& p = programs[key];
        p.shader = &shader;
        // May be null for a pass the shader does not have. The cache is skipped then, and
        // BuildFromSource reports it.
        const ShaderPass* sp = shader.GetPass(pass);
        // The program-binary cache (where the driver has a binary format): a kept binary that
        // links is used as it is; a program built from source is kept afterwards.
        const bool cached = programBinaryFormats > 0 && sp && ShouldUseProgramBinaryCache(sp->vertexSource);
        // The digest covers both sources, so a change to either finds no old binary.
        const uint64_t digest = cached ? ProgramBinaryCache::Digest(sp->vertexSource, sp->fragmentSource) : 0;
        if (cached) {
            p.program = LoadProgramBinary(digest);
            p.fromBinary = p.program != 0;
        }
        if (!p.program && !BuildFromSource(p, shader, pass, sp, cached)) return nullptr;
        // A program that came from the cache is there already and is not written back.
        if (cached && !p.fromBinary) StoreProgramBinary(digest, p.program);
        // Locations are asked for after either way of loading, as they belong to the linked
        // program and are not kept in the cache by this code.
        p.attribPosition = glGetAttribLocation(p.program, "zv_Vertex");
        p.attribColor = glGetAttribLocation(p.program, "zv_Color");
        p.attribUV = glGetAttribLocation(p.program, "zv_TexCoord0");
        p.mvp = glGetUniformLocation(p.program, "zv_MatrixMVP");
        p.alphaRef = glGetUniformLocation(p.program, "zv_AlphaRef");
        p.world = glGetUniformLocation(p.program, "zv_MatrixM");
        p.viewer = glGetUniformLocation(p.program, "zv_Viewer");
        p.ambient = glGetUniformLocation(p.program, "zv_Ambient");
        p.lightPosition = glGetUniformLocation(p.program, "zv_LightPosition");
        p.lightColor = glGetUniformLocation(p.program, "zv_LightColor");
        GLint count = 0;
        glGetProgramiv(p.program, GL_ACTIVE_UNIFORMS, &count);
        // Samplers get texture units in the order GL lists them, starting from 0 in each program.
        // If the active uniforms 1 and 4 are samplers, they get units 0 and 1.
        int unit = 0;
        for (GLint i = 0; i < count; ++i) {
            char name[128];
            GLsizei len = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(p.program, static_cast<GLuint>(i), sizeof(name), &len, &size, &type, name);
            // Names with this prefix are the device's own inputs, which DrawBuffers fills from
            // m_State; a property block must not set them.
            if (std::strncmp(name, "zv_", 3) == 0) continue;
            ProgramUniform u;
            u.location = glGetUniformLocation(p.program, name);
            u.nameID = PropertyToID(name);
            u.unit = -1;
            // Stays -1 for floats and other types, which have no built-in rows, so their values
            // come from the blocks or the default.
            u.builtin = -1;
            switch (type) {
                case GL_SAMPLER_2D:
                    u.kind = UniformKind::Sampler;
                    u.unit = unit++;
                    u.builtin = FindBuiltinTextureParam(u.nameID);
                    break;
                case GL_FLOAT: u.kind = UniformKind::Float; break;
                case GL_FLOAT_VEC4:
                    u.kind = UniformKind::Vec4;
                    u.builtin = FindBuiltinVectorParam(u.nameID);
                    break;
                case GL_FLOAT_MAT4:
                    u.kind = UniformKind::Mat4;
                    u.builtin = FindBuiltinMatrixParam(u.nameID);
                    break;
                default: u.kind = UniformKind::Other; break;
            }
            p.uniforms.push_back(u);
        }
        return &p;
    }

    // A program from a kept binary; 0 when none is kept or the driver refuses it (then it is
    // dropped).
    GLuint LoadProgramBinary(uint64_t digest) {
        // The cache keeps ownership of the binary; its bytes are read by glProgramBinary before
        // Forget can drop them.
        ProgramBinaryCache& cache = GetProgramBinaryCache();
        const ProgramBinary* binary = cache.Find(digest);
        if (!binary) return 0;
        GLuint program = glCreateProgram();
        glProgramBinary(program, binary->format, binary->bytes.data(), static_cast<GLsizei>(binary->bytes.size()));
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        // A driver may refuse a binary, for instance one made by another driver version.
        // Forgetting it lets GetProgram build from source and store a new one under the same
        // digest.
        if (!ok) {
            glDeleteProgram(program);
            cache.Forget(digest);
            return 0;
        }
        cache.CountLoad();
        return program;
    }

    // Asks the driver for the linked program's binary and hands it to the cache. When there is
    // none to be had, nothing is stored and the program is used all the same.
    void StoreProgramBinary(uint64_t digest, GLuint program) {
        GLint length = 0;
        glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
        if (length <= 0) return;
        ProgramBinary binary;
        binary.bytes.resize(static_cast<size_t>(length));
        GLsizei written = 0;
        GLenum format = 0;
        glGetProgramBinary(program, length, &written, &format, binary.bytes.data());
        if (written <= 0) return;
        // The driver may write fewer bytes than it announced; the unused tail must not be kept,
        // since the size is passed back on loading.
        binary.bytes.resize(static_cast<size_t>(written));
        binary.format = format;
        GetProgramBinaryCache().Store(digest, std::move(binary));
    }

    // Compiles and links the pass's texts into p.program; false (logged, the program marked
    // failed) when they do not build.
    bool BuildFromSource(Program& p, const Shader& shader, int pass, const ShaderPass* sp, bool retrievable) {
        std::string error;
        GLuint vs = sp ? Compile(GL_VERTEX_SHADER, sp->vertexSource, error) : 0;
        // The fragment shader is compiled only after the vertex shader succeeded, so error holds
        // the log of the first one that failed.
        GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, sp->fragmentSource, error) : 0;
        if (!vs || !fs) {
            LogMessage(kLogError, "GLES: shader '%s' pass %d does not compile: %s", shader.GetName().c_str(), pass,
                       sp ? error.c_str() : "no such pass");
            // Reached with a vertex shader only when the fragment shader failed; that one is
            // already deleted.
            if (vs) glDeleteShader(vs);
            p.failed = true;
            return false;
        }
        p.program = glCreateProgram();
        // The hint takes effect at link time, so it has to be set before glLinkProgram.
        if (retrievable) glProgramParameteri(p.program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        glAttachShader(p.program, vs);
        glAttachShader(p.program, fs);
        glLinkProgram(p.program);
        // Attached shaders are only marked for deletion here and go away together with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
        if (!ok) {
            LogMessage(kLogError, "GLES: shader '%s' pass %d does not link: %s", shader.GetName().c_str(), pass,
                       ShaderLog(p.program, true).c_str());
            glDeleteProgram(p.program);
            // Back to 0 so that the destructor does not delete the name a second time.
            p.program = 0;
            p.failed = true;
            return false;
        }
        ++sourceBuilds;
        return true;
    }

    // The GL name to sample from. An invalid id, an unknown one and one without an image all give
    // the white texture, so a sampler always has something complete bound.
    GLuint TextureName(TextureID id) const {
        if (!id.IsValid()) return white;
        auto it = textures.find(id.m_ID);
        return it == textures.end() || it->second.format == kTexFormatNone ? white : it->second.name;
    }

    // A uniform's value: a built-in vector or matrix row of its name; otherwise the pending
    // block, then the material, then the global properties (then a built-in texture row for a
    // sampler), then the shader's default.
    void SetUniform(const ProgramUniform& u) {
        // In order of priority: the first block that holds the property wins. The first entry is
        // null when no block was set for this draw.
        const MaterialPropertyBlock* sources[3] = {pendingBlock, &materialValues, &GetGlobalShaderProperties()};
        // Null when the shader does not declare the property; the fallback is then zero or a
        // default-constructed value.
        const ShaderPropertyInfo* info = current->shader->FindProperty(u.nameID);
        switch (u.kind) {
            case UniformKind::Sampler: {
                TextureID tex;
                for (const MaterialPropertyBlock* s : sources) {
                    const auto* t = s ? s->FindTexture(u.nameID) : nullptr;
                    // The first block that names the texture ends the search even if its id is
                    // invalid. The built-in row is tried next, and after it the white texture.
                    if (t) {
                        tex = t->texture;
                        break;
                    }
                }
                if (!tex.IsValid() && u.builtin >= 0) tex = GetBuiltinShaderParamValues().GetTexture(u.builtin);
                // The unit chosen here stays active after the draw. Uploads may then bind over it,
                // which does no harm because every draw binds its samplers again.
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                glBindTexture(GL_TEXTURE_2D, TextureName(tex));
                glUniform1i(u.location, u.unit);
                break;
            }
            case UniformKind::Float: {
                // A scalar default is kept in the x of the shared four-part value.
                float v = info ? info->defaultValue.x : 0.0f;
                for (const MaterialPropertyBlock* s : sources) {
                    const auto* f = s ? s->FindFloat(u.nameID) : nullptr;
                    if (f) {
                        v = f->value;
                        break;
                    }
                }
                glUniform1f(u.location, v);
                break;
            }
            case UniformKind::Vec4: {
                Vector4f v = info ? info->defaultValue : Vector4f();
                // A built-in vector takes its value from the built-in row alone; the same name in
                // a block has no effect, unlike for samplers.
                if (u.builtin >= 0) {
                    v = GetBuiltinShaderParamValues().GetVector(u.builtin);
                    glUniform4f(u.location, v.x, v.y, v.z, v.w);
                    break;
                }
                for (const MaterialPropertyBlock* s : sources) {
                    const auto* f = s ? s->FindVector(u.nameID) : nullptr;
                    if (f) {
                        v = f->value;
                        break;
                    }
                }
                glUniform4f(u.location, v.x, v.y, v.z, v.w);
                break;
            }
            case UniformKind::Mat4: {
                // The shader's declared default plays no part for matrices. If no block holds one,
                // the default-constructed matrix is sent.
                Matrix4x4f m;
                if (u.builtin >= 0) {
                    // Sent without transposing, so m_Data has to be in column order.
                    glUniformMatrix4fv(u.location, 1, GL_FALSE, GetBuiltinShaderParamValues().GetMatrix(u.builtin).m_Data);
                    break;
                }
                for (const MaterialPropertyBlock* s : sources) {
                    const auto* f = s ? s->FindMatrix(u.nameID) : nullptr;
                    if (f) {
                        m = f->value;
                        break;
                    }
                }
                glUniformMatrix4fv(u.location, 1, GL_FALSE, m.m_Data);
                break;
            }
            case UniformKind::Other:
                break;
        }
    }
};

// Leaves a device without a context; Create does the work and can report why it fails.
GlesGfxDevice::GlesGfxDevice() : m_Impl(new Impl()) {}

// Builds the context, the offscreen target and the starting state, or returns null with a reason
// in error. An early return destroys the half-made device, and its destructor copes with each
// stage reached.
std::unique_ptr<GlesGfxDevice> GlesGfxDevice::Create(int width, int height, std::string* error) {
    std::string dummy;
    // Lets the code below write its reason whether or not the caller wants one.
    std::string& err = error ? *error : dummy;
    if (width < 1 || height < 1) {
        err = "the target must be at least 1 x 1";
        return nullptr;
    }
    std::unique_ptr<GlesGfxDevice> device(new GlesGfxDevice());
    Impl& g = *device->m_Impl;
    g.width = width;
    g.height = height;

    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The extension's entry point is looked up at run time, as EGL may lack it. The surfaceless
    // platform needs no window system; if it is not offered, the default display is tried.
    if (getPlatformDisplay) g.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (g.display == EGL_NO_DISPLAY) g.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (g.display == EGL_NO_DISPLAY || !eglInitialize(g.display, nullptr, nullptr)) {
        err = "no EGL display (the surfaceless platform is missing)";
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        err = "EGL cannot bind OpenGL ES";
        return nullptr;
    }
    // The surface type defaults to windows, which the surfaceless platform has none of.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The call can succeed and still match nothing, so the count is tested as well.
    if (!eglChooseConfig(g.display, configAttribs, &config, 1, &configs) || configs < 1) {
        err = "no EGL config for OpenGL ES 2 with RGBA8";
        return nullptr;
    }
    // ES 3 first, then 2. The config asks only for ES 2 support, so that it does not rule out
    // drivers that stop there.
    for (int version : {3, 2}) {
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, version, EGL_NONE};
        g.context = eglCreateContext(g.display, config, EGL_NO_CONTEXT, contextAttribs);
        if (g.context != EGL_NO_CONTEXT) {
            g.es3 = version == 3;
            break;
        }
    }
    if (g.context == EGL_NO_CONTEXT) {
        err = "no OpenGL ES context";
        return nullptr;
    }
    if (!g.MakeCurrent()) {
        err = "the context cannot be made current without a surface";
        return nullptr;
    }
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    g.renderer = rendererName ? rendererName : "";
    g.extensions = ext ? ext : "";
    // Left at 0 on ES 2, which keeps GetProgram from using the program-binary calls.
    if (g.es3) glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &g.programBinaryFormats);
    // ES 3 has packed depth-stencil buffers in its core; ES 2 needs the extension for the 24 + 8
    // bit buffer created below.
    if (!g.es3 && !HasExtension(g.extensions, "GL_OES_packed_depth_stencil")) {
        err = "no packed depth-stencil buffers";
        return nullptr;
    }

    glGenFramebuffers(1, &g.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    // Recorded together with the bind, so that Target and SetViewport work before any
    // SetRenderTarget call.
    g.currentFbo = g.fbo;
    g.currentHeight = height;
    glGenRenderbuffers(1, &g.colorRB);
    glBindRenderbuffer(GL_RENDERBUFFER, g.colorRB);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.colorRB);
    glGenRenderbuffers(1, &g.depthRB);
    glBindRenderbuffer(GL_RENDERBUFFER, g.depthRB);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depthRB);
    // The same renderbuffer is attached twice, once for its depth bits and once for its stencil
    // bits.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depthRB);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        err = "the offscreen framebuffer is incomplete";
        return nullptr;
    }

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &g.white);
    glBindTexture(GL_TEXTURE_2D, g.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    // GL's default minifying filter expects mip levels, and with only one level the texture would
    // be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows of pixels are packed without padding. A 3-pixel RGB24 row is 9 bytes, but under GL's
    // default alignment of 4 it would be read as 12 and the image would skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // Set ahead of the state calls because SetViewport looks at the renderer kind to choose its
    // direction.
    device->m_RendererKind = g.es3 ? kRendererKindGLES3 : kRendererKindGLES2;
    // Null picks the default of each kind. These calls bring GL and m_State into step before
    // Clear, which restores state from m_State.
    device->SetBlendState(nullptr, 0.0f);
    device->SetRasterState(nullptr);
    device->SetDepthState(nullptr);
    device->SetStencilState(nullptr, 0);
    device->SetViewport(RectInt(0, 0, width, height));
    device->DisableScissor();
    device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    return device;
}

GlesGfxDevice::~GlesGfxDevice() {
    Impl& g = *m_Impl;
    // Create failed before there was a context, so no GL object exists.
    if (g.context == EGL_NO_CONTEXT) return;
    // The deletes need the context. If it cannot be made current, they are skipped and the objects
    // go with the context below.
    if (g.MakeCurrent()) {
        for (auto& t : g.targets) {
            glDeleteFramebuffers(1, &t.second.fbo);
            if (t.second.depth) glDeleteRenderbuffers(1, &t.second.depth);
        }
        // Includes the colour images of the render targets, whose framebuffers are already gone.
        for (auto& t : g.textures) glDeleteTextures(1, &t.second.name);
        for (auto& m : g.meshes) {
            glDeleteBuffers(1, &m.second.vbo);
            glDeleteBuffers(1, &m.second.ibo);
        }
        for (auto& p : g.programs)
            if (p.second.program) glDeleteProgram(p.second.program);
        if (g.lastFrame) glDeleteSync(g.lastFrame);
        glDeleteTextures(1, &g.white);
        glDeleteRenderbuffers(1, &g.colorRB);
        glDeleteRenderbuffers(1, &g.depthRB);
        glDeleteFramebuffers(1, &g.fbo);
    }
    // A context that is still current is only marked for destruction, so it is released first.
    eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(g.display, g.context);
    eglReleaseThread();
}

int GlesGfxDevice::GetTargetWidth() const { return m_Impl->width; }
int GlesGfxDevice::GetTargetHeight() const { return m_Impl->height; }
const std::string& GlesGfxDevice::GetRendererName() const { return m_Impl->renderer; }
int GlesGfxDevice::GetSourceBuildCount() const { return m_Impl->sourceBuilds; }
bool GlesGfxDevice::SupportsProgramBinaries() const { return m_Impl->programBinaryFormats > 0; }

// A null state means the default one. The alpha reference has no GL state in ES; it waits in
// m_State until a draw sends it to the shader.
void GlesGfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef) {
    if (!state) state = DefaultBlendState();
    m_State.blend = state;
    m_State.alphaRef = alphaRef;
    const GfxBlendDesc& d = state->desc;
    if (d.IsDisabled()) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GLFactor(d.srcColor), GLFactor(d.dstColor), GLFactor(d.srcAlpha), GLFactor(d.dstAlpha));
    }
    // The write mask belongs to the blend state but applies with blending off too, so it is set on
    // both paths.
    glColorMask((d.writeMask & kColorWriteR) != 0, (d.writeMask & kColorWriteG) != 0, (d.writeMask & kColorWriteB) != 0,
                (d.writeMask & kColorWriteA) != 0);
}

void GlesGfxDevice::SetRasterState(const DeviceRasterState* state) {
    if (!state) state = DefaultRasterState();
    m_State.raster = state;
    const GfxRasterDesc& d = state->desc;
    if (d.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // Off is handled above; anything other than Front culls back faces.
        glCullFace(d.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    if (d.depthBias != 0 || d.slopeDepthBias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // GL takes the slope factor first and the constant bias second.
        glPolygonOffset(d.slopeDepthBias, static_cast<float>(d.depthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

void GlesGfxDevice::SetDepthState(const DeviceDepthState* state) {
    if (!state) state = DefaultDepthState();
    m_State.depth = state;
    const GfxDepthDesc& d = state->desc;
    // With the depth test off GL writes no depth either, whatever the mask below says. To write
    // without testing, a state needs a compare that always passes.
    if (d.compare == CompareFunc::Disabled) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GLCompare(d.compare));
    }
    glDepthMask(d.write ? GL_TRUE : GL_FALSE);
}

void GlesGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef) {
    if (!state) state = DefaultStencilState();
    m_State.stencil = state;
    m_State.stencilRef = stencilRef;
    const GfxStencilDesc& d = state->desc;
    if (!d.enabled) {
        glDisable(GL_STENCIL_TEST);
        // The old functions and masks may stay in GL, since they have no effect on drawing while
        // the test is off; Clear sets its own mask.
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // Front and back faces have their own compare and operations but share the reference value and
    // the masks.
    glStencilFuncSeparate(GL_FRONT, GLCompare(d.front.compare), stencilRef, d.readMask);
    glStencilFuncSeparate(GL_BACK, GLCompare(d.back.compare), stencilRef, d.readMask);
    glStencilOpSeparate(GL_FRONT, GLStencilOp(d.front.fail), GLStencilOp(d.front.zFail), GLStencilOp(d.front.pass));
    glStencilOpSeparate(GL_BACK, GLStencilOp(d.back.fail), GLStencilOp(d.back.zFail), GLStencilOp(d.back.pass));
    glStencilMask(d.writeMask);
}

void GlesGfxDevice::SetWorldMatrix(const Matrix4x4f& m) { m_State.world = m; }
void GlesGfxDevice::SetViewMatrix(const Matrix4x4f& m) { m_State.view = m; }
void GlesGfxDevice::SetProjectionMatrix(const Matrix4x4f& m) { m_State.projection = m; }

// The rectangle is recorded as given and turned round only for GL. The result depends on the
// target's height, so the render target has to be set first.
void GlesGfxDevice::SetViewport(const RectInt& r) {
    m_State.viewport = r;
    // Told it is a device of kind 1 or 2, it measures viewports from the top as they do.
    const int y = m_RendererKind == 1 || m_RendererKind == 2 ? m_Impl->currentHeight - r.y - r.height : r.y;
    // In a target 600 high, a rectangle at y 100 and 200 high starts at 600 - 100 - 200 = 300 from
    // the bottom. Negative sizes become 0, as GL would reject the call and keep the old viewport.
    glViewport(r.x, y, r.width < 0 ? 0 : r.width, r.height < 0 ? 0 : r.height);
}

void GlesGfxDevice::SetScissorRect(const RectInt& r) {
    // Recorded so that Clear, which switches the test off, can bring the rectangle back.
    m_State.scissorEnabled = true;
    m_State.scissor = r;
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width < 0 ? 0 : r.width, r.height < 0 ? 0 : r.height);
}

void GlesGfxDevice::DisableScissor() {
    m_State.scissorEnabled = false;
    glDisable(GL_SCISSOR_TEST);
}

void GlesGfxDevice::SetOverlayDrawing(bool on) { m_State.overlayDrawing = on; }

// Clears the chosen buffers over the whole target, whatever scissor and write masks are set, and
// then restores them.
void GlesGfxDevice::Clear(int clearFlags, const ColorRGBAf& color, float depth, int stencil) {
    GLbitfield mask = 0;
    if (clearFlags & kGfxClearColor) mask |= GL_COLOR_BUFFER_BIT;
    if (clearFlags & kGfxClearDepth) mask |= GL_DEPTH_BUFFER_BIT;
    if (clearFlags & kGfxClearStencil) mask |= GL_STENCIL_BUFFER_BIT;
    // glClear obeys the scissor and the write masks: with depth writes off, for example, it would
    // leave the depth buffer alone. All of them are opened first.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepthf(depth);
    glClearStencil(stencil);
    glClear(mask);
    // Back to what the device was told.
    SetBlendState(m_State.blend, m_State.alphaRef);
    SetDepthState(m_State.depth);
    SetStencilState(m_State.stencil, m_State.stencilRef);
    // DisableScissor is not needed in the other case, as the test is already off.
    if (m_State.scissorEnabled) SetScissorRect(m_State.scissor);
}

bool GlesGfxDevice::IsFormatSupported(TextureFormat format) const {
    GLenum f, t;
    if (UncompressedLayout(format, f, t)) return true;
    return m_Impl->CompressedFormat(format) != 0;
}

// Uploads the full image with all its levels from one tightly packed block, largest level first. A
// request that is refused leaves the texture as it was.
void GlesGfxDevice::UploadTexture2D(TextureID id, TextureFormat format, const void* data, size_t size, int width,
                                    int height, int mipCount) {
    Impl& g = *m_Impl;
    if (!id.IsValid() || width < 1 || height < 1 || mipCount < 1) return;
    const size_t need = TextureSizeWithMips(width, height, format, mipCount);
    // The whole mip chain is measured up front, so the loop below cannot run past the end of data.
    if (!data || size < need) {
        LogMessage(kLogError, "GLES: texture %u of %d x %d %s needs %zu bytes, %zu given", id.m_ID, width, height,
                   TextureFormatName(format), need, size);
        return;
    }
    GLenum pixelFormat = 0, pixelType = 0;
    const bool raw = UncompressedLayout(format, pixelFormat, pixelType);
    const GLenum compressed = raw ? 0 : g.CompressedFormat(format);
    if (!raw && !compressed) {
        LogMessage(kLogError, "GLES: texture format %s is not supported by this context", TextureFormatName(format));
        return;
    }
    // Comes after all the checks, so a refused upload does not create an entry.
    TextureEntry& e = g.Entry(id);
    e.format = format;
    e.mipCount = mipCount;
    glBindTexture(GL_TEXTURE_2D, e.name);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    int w = width, h = height;
    for (int level = 0; level < mipCount; ++level) {
        // Each level is half the one before, rounded down, but at least 1. An 8 x 2 image goes
        // 8x2, 4x1, 2x1, 1x1; in RGBA32 that is 64 + 16 + 8 + 4 = 92 bytes.
        const size_t bytes = TextureImageSize(w, h, format);
        if (raw)
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(pixelFormat), w, h, 0, pixelFormat, pixelType, p);
        else
            glCompressedTexImage2D(GL_TEXTURE_2D, level, compressed, w, h, 0, static_cast<GLsizei>(bytes), p);
        p += bytes;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    const GLenum glError = glGetError();
    if (glError != GL_NO_ERROR)
        LogMessage(kLogError, "GLES: upload of texture %u (%s) failed with 0x%x", id.m_ID, TextureFormatName(format),
                   glError);
    // The level count may have changed, and the minifying filter depends on it.
    g.ApplyParams(e);
}

void GlesGfxDevice::UploadTextureSubData2D(TextureID id, int mipLevel, int x, int y, int width, int height,
                                           TextureFormat format, const void* data, size_t size) {
    Impl& g = *m_Impl;
    auto it = g.textures.find(id.m_ID);
    GLenum pixelFormat = 0, pixelType = 0;
    // Takes only an uncompressed format that matches the last upload, since the pixels are written
    // into the existing storage unconverted. A texture that has had no image fails the format test
    // as well.
    if (it == g.textures.end() || it->second.format != format || !UncompressedLayout(format, pixelFormat, pixelType) ||
        !data || size < TextureImageSize(width, height, format)) {
        LogMessage(kLogError, "GLES: region update of texture %u refused", id.m_ID);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, it->second.name);
    glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, pixelFormat, pixelType, data);
}

void GlesGfxDevice::SetTextureParams(TextureID id, TextureFilterMode filter, TextureWrapMode wrap) {
    if (!id.IsValid()) return;
    // May come before the first upload: the settings wait in the entry, and UploadTexture2D
    // applies them again with the real level count.
    TextureEntry& e = m_Impl->Entry(id);
    e.filter = filter;
    e.wrap = wrap;
    m_Impl->ApplyParams(e);
}

void GlesGfxDevice::DeleteTexture(TextureID id) {
    // The framebuffer goes first because the texture is attached to it; if it is the current
    // target, drawing moves back to the device's own.
    m_Impl->DeleteTarget(id.m_ID);
    auto it = m_Impl->textures.find(id.m_ID);
    if (it == m_Impl->textures.end()) return;
    glDeleteTextures(1, &it->second.name);
    m_Impl->textures.erase(it);
}

// Chooses the program and the material values for the draws that follow. On false there is no
// current program, and DrawBuffers does nothing until a later call succeeds.
bool GlesGfxDevice::SetShaderPass(const Shader& shader, int pass, const MaterialPropertyBlock& materialValues) {
    Impl& g = *m_Impl;
    g.current = g.GetProgram(shader, pass);
    g.materialValues = materialValues;
    return g.current != nullptr;
}

void GlesGfxDevice::SetMaterialPropertyBlock(const MaterialPropertyBlock* block) { m_Impl->pendingBlock = block; }

// Draws a range of a mesh's triangles with the current program. The order is buffers, program,
// attributes, the device's own inputs, then the properties, because uniform calls act on the
// program in use.
void GlesGfxDevice::DrawBuffers(const MeshBufferData& b, const DrawRange& range, const ChannelAssigns& channels,
                                uint32_t /*flagsWord*/) {
    Impl& g = *m_Impl;
    // Taken out before the checks, so a draw that is turned down still uses up its block and does
    // not pass it on to the next one.
    const MaterialPropertyBlock* block = g.pendingBlock;
    g.pendingBlock = nullptr;
    Program* p = g.current;
    // A vertex is at least 24 bytes: position in 0 to 11, colour in 12 to 15, texture coordinates
    // in 16 to 23. Empty ranges and ranges that run past the index count are turned away as well.
    if (!p || !b.vertices || !b.indices || b.stride < 24 || range.firstIndex < 0 || range.indexCount <= 0 ||
        range.firstIndex + range.indexCount > b.indexCount)
        return;

    MeshEntry& m = g.meshes[b.meshID];
    if (!m.vbo) {
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
    }
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    // The data is sent again only when its version changes, so whoever edits a mesh in place must
    // raise the version.
    if (!m.uploaded || m.version != b.version) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertexCount) * b.stride, b.vertices, GL_DYNAMIC_DRAW);
        // Indices are 16 bits wide, hence 2 bytes each and GL_UNSIGNED_SHORT in the draw.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indexCount) * 2, b.indices, GL_DYNAMIC_DRAW);
        m.version = b.version;
        m.uploaded = true;
    }

    glUseProgram(p->program);
    // A channel is read when the buffer has it and the assignment asks for it. An assignment of 0
    // stands for everything the buffer has.
    const uint32_t have = b.channels & (channels.m_Channels ? channels.m_Channels : b.channels);
    auto bindAttrib = [&](GLint loc, uint32_t channel, GLint comps, GLenum type, GLboolean norm, size_t offset,
                          const float* fallback) {
        if (loc < 0) return;
        const GLuint l = static_cast<GLuint>(loc);
        // The offset counts from the start of the bound vertex buffer. A channel that is missing
        // gets one constant value for all vertices; its array must be disabled, or GL would go on
        // reading the last pointer set.
        if (have & channel) {
            glEnableVertexAttribArray(l);
            glVertexAttribPointer(l, comps, type, norm, b.stride, reinterpret_cast<const void*>(offset));
        } else {
            glDisableVertexAttribArray(l);
            glVertexAttrib4fv(l, fallback);
        }
    };
    static const float kZero[4] = {0, 0, 0, 1}, kWhite[4] = {1, 1, 1, 1};
    bindAttrib(p->attribPosition, kChannelMaskPosition, 3, GL_FLOAT, GL_FALSE, 0, kZero);
    // Colour bytes are normalised, so 255 arrives in the shader as 1.0, to match the white used
    // when there is no colour.
    bindAttrib(p->attribColor, kChannelMaskColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12, kWhite);
    bindAttrib(p->attribUV, kChannelMaskTexCoord0, 2, GL_FLOAT, GL_FALSE, 16, kZero);

    // Read from right to left: world first, then view, then projection. It is computed here
    // because any of the three may have changed since the last draw.
    const Matrix4x4f mvp = m_State.projection * m_State.view * m_State.world;
    if (p->mvp >= 0) glUniformMatrix4fv(p->mvp, 1, GL_FALSE, mvp.m_Data);
    if (p->alphaRef >= 0) glUniform1f(p->alphaRef, m_State.alphaRef);
    if (p->world >= 0) glUniformMatrix4fv(p->world, 1, GL_FALSE, m_State.world.m_Data);
    if (p->viewer >= 0) {
        const Vector4f v = ViewerInWorld(m_State.view, m_State.projection);
        glUniform4f(p->viewer, v.x, v.y, v.z, v.w);
    }
    if (p->ambient >= 0 || p->lightPosition >= 0 || p->lightColor >= 0) {
        const GfxSceneLights& lights = m_State.lights;
        float positions[4 * GfxSceneLights::kMaxSceneLights], colours[4 * GfxSceneLights::kMaxSceneLights];
        // All slots are sent, not just the lights in use, so that nothing from an earlier draw
        // remains. Unused ones get black and the direction (0, 0, 1, 0), which adds no light and
        // leaves no zero-length vector to normalise.
        for (int i = 0; i < GfxSceneLights::kMaxSceneLights; ++i) {
            const bool on = i < lights.count;
            const Vector4f& pos = lights.position[i];
            const ColorRGBAf& col = lights.color[i];
            const float pv[4] = {on ? pos.x : 0.0f, on ? pos.y : 0.0f, on ? pos.z : 1.0f, on ? pos.w : 0.0f};
            const float cv[4] = {on ? col.r : 0.0f, on ? col.g : 0.0f, on ? col.b : 0.0f, 1.0f};
            for (int k = 0; k < 4; ++k) {
                // Four floats per light, one after the other: light 1 fills elements 4 to 7.
                positions[i * 4 + k] = pv[k];
                colours[i * 4 + k] = cv[k];
            }
        }
        if (p->ambient >= 0)
            glUniform4f(p->ambient, lights.ambient.r, lights.ambient.g, lights.ambient.b, lights.ambient.a);
        if (p->lightPosition >= 0) glUniform4fv(p->lightPosition, GfxSceneLights::kMaxSceneLights, positions);
        if (p->lightColor >= 0) glUniform4fv(p->lightColor, GfxSceneLights::kMaxSceneLights, colours);
    }
    // Put back for SetUniform, which looks for it in the member, and cleared again so that it
    // serves this draw alone.
    g.pendingBlock = block;
    for (const ProgramUniform& u : p->uniforms) g.SetUniform(u);
    g.pendingBlock = nullptr;

    // With an index buffer bound, the pointer is a byte offset: a first index of 6 starts at byte
    // 12.
    glDrawElements(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<size_t>(range.firstIndex) * 2));
}

// A later draw with the same id makes new buffers and uploads again, since its fresh entry is
// marked as not uploaded.
void GlesGfxDevice::ReleaseMeshBuffers(uint32_t meshID) {
    auto it = m_Impl->meshes.find(meshID);
    if (it == m_Impl->meshes.end()) return;
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    m_Impl->meshes.erase(it);
}

// Reads from the framebuffer now bound, with y counted from the bottom row up. The buffer needs
// width * height * 4 bytes, without padding, and the call waits until the drawing is done.
bool GlesGfxDevice::ReadPixels(int x, int y, int width, int height, void* rgba) {
    if (!rgba || width < 1 || height < 1) return false;
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}

// Keeps the CPU at most one frame ahead of the GPU. At the end of frame 3 it sets a fence for
// frame 3 and waits for the one of frame 2. ES 2 has no fences in its core, so there each frame is
// simply finished.
void GlesGfxDevice::EndFrame() {
    Impl& g = *m_Impl;
    if (!g.es3) {
        glFinish();
        return;
    }
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) {
        // Without a fence, this frame is waited for right here.
        glFinish();
    } else {
        glFlush();  // the frame's work starts while the next frame is issued
    }
    if (g.lastFrame) {
        g.Await(g.lastFrame);
        glDeleteSync(g.lastFrame);
    }
    // May be null after a failed fence; the next frame then has nothing to wait for.
    g.lastFrame = fence;
}

// Switches drawing to a render texture, or to the device's own target when the id is invalid, a
// size is not positive or the framebuffer cannot be made.
void GlesGfxDevice::SetRenderTarget(TextureID colour, int width, int height, int depthBits) {
    Impl& g = *m_Impl;
    GLuint target = colour.IsValid() && width > 0 && height > 0 ? g.Target(colour, width, height, depthBits) : 0;
    // The base class is told of the target really in use, not of the one that was refused.
    if (!target) colour = TextureID();
    GfxDevice::SetRenderTarget(colour, width, height, depthBits);
    g.currentFbo = target ? target : g.fbo;
    // Later SetViewport calls measure from this height.
    g.currentHeight = target ? height : g.height;
    glBindFramebuffer(GL_FRAMEBUFFER, g.currentFbo);
}

// The GL texture name as an integer, or 0 for an unknown id. The device still owns the texture,
// and DeleteTexture ends the name's life.
uintptr_t GlesGfxDevice::GetNativeTexturePtr(TextureID id) const {
    auto it = m_Impl->textures.find(id.m_ID);
    return it == m_Impl->textures.end() ? 0 : it->second.name;
}

}  // namespace rt
