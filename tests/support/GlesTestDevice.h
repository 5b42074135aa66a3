#pragma once
// The OpenGL ES device for tests: Mesa's software renderer on the surfaceless EGL platform,
// forced here so no display or GPU is ever needed, with few rasteriser threads because tests
// run side by side.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PixelCompositor.h"
#include "TestFiles.h"
#include "platform/runtime/gfx/GlesGfxDevice.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"

namespace testgles {

inline void forceSoftwareRenderer() {
    setenv("EGL_PLATFORM", "surfaceless", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

inline std::unique_ptr<rt::GlesGfxDevice> makeDevice(int width, int height, std::string* error) {
    forceSoftwareRenderer();
    return rt::GlesGfxDevice::Create(width, height, error);
}

// What pixel tests draw in: pixel coordinates over the whole target with y up, no culling,
// and no depth test or write.
inline void setFlatStates(rt::GfxDevice* device, int width, int height) {
    rt::Matrix4x4f ortho;
    ortho.SetOrtho(0, width, 0, height, -10, 10);
    device->SetProjectionMatrix(ortho);
    device->SetRasterState(rt::GfxDevice::CreateRasterState(rt::GfxRasterDesc{rt::CullMode::Off, 0, 0}));
    rt::GfxDepthDesc noDepth;
    noDepth.write = false;
    noDepth.compare = rt::CompareFunc::Always;
    device->SetDepthState(rt::GfxDevice::CreateDepthState(noDepth));
}

// Quads through the 2D texture shader, on the device that is current.
class QuadPainter {
public:
    ~QuadPainter() { releaseMaterial(); }

    // A quad over pixels [x0, x1) x [y0, y1) (y up) showing the whole texture (null: none),
    // top row at the top, in one colour. False when the material has no pass to draw with.
    bool draw(rt::Texture* tex, float x0, float y0, float x1, float y1,
              rt::ColorRGBA32 c = rt::ColorRGBA32(255, 255, 255, 255)) {
        if (!material_) material_ = rt::Material::CreateMaterial(rt::Shader::Find("GUI/Texture"), 13);
        material_->SetTexture(rt::PropertyToID("_MainTex"), tex);
        mesh_.ResizeVertices(4, rt::kChannelMaskPosition | rt::kChannelMaskColor | rt::kChannelMaskTexCoord0);
        rt::MeshVertex* v = mesh_.GetVertexData();
        const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y1, y0, y1, y0};
        const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
        for (int i = 0; i < 4; ++i) {
            v[i].position = rt::Vector3f(xs[i], ys[i], 0);
            v[i].color = c;
            v[i].uv = rt::Vector2f(us[i], vs[i]);
        }
        const int count = 6;
        mesh_.SetSubMeshIndexCounts(&count, 1);
        const uint16_t idx[6] = {0, 1, 2, 3, 2, 1};
        std::memcpy(mesh_.GetIndexData(), idx, sizeof(idx));
        mesh_.MarkDirty();
        return drawMesh(mesh_);
    }

    // Sub-mesh 0 of `mesh` with the material as the last draw left it.
    bool drawMesh(rt::Mesh& mesh) {
        if (!material_) material_ = rt::Material::CreateMaterial(rt::Shader::Find("GUI/Texture"), 13);
        const rt::ChannelAssigns* pass = material_->SetPass(0);
        if (!pass) return false;
        mesh.DrawSubMesh(0, *pass, 65536);
        return true;
    }

    // The material goes while its device is still there.
    void releaseMaterial() {
        delete material_;
        material_ = nullptr;
    }

private:
    rt::Material* material_ = nullptr;
    rt::Mesh mesh_;
};

// The folder of the build where pixel tests leave their pictures (made when missing).
inline std::string pictureFolder() {
#ifdef ZV_BINARY_DIR
    const std::string folder = std::string(ZV_BINARY_DIR) + "/pixel-tests";
#else
    const std::string folder = "pixel-tests";
#endif
    testfiles::makeDirs(folder);
    return folder;
}

// Leaves "<name>.png" and "<name>-expected.png" in the picture folder and expects the two to
// agree within 2 per channel.
inline void expectPicture(const std::string& name, const testimg::Image& expected, const testimg::Image& shown) {
    const std::string folder = pictureFolder();
    testimg::writePng(folder + "/" + name + ".png", shown);
    testimg::writePng(folder + "/" + name + "-expected.png", expected);
    const testimg::Difference d = testimg::compare(expected, shown);
    EXPECT_LE(d.worst, 2) << name << ": " << d.describe(expected, shown);
}

}  // namespace testgles
