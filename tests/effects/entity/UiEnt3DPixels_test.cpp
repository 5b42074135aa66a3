// 3D entities drawn for real through the 2D renderer on the OpenGL ES device: a quad mesh
// skinned by a bone that slides it, alpha-blended with a blend colour; the same quad unskinned,
// turned a quarter and additive, its texture scrolled and repeated; and one scrolled past its
// edge with clamping. The picture is compared with this test's own composition of the texture
// it wrote, placed by its own reading of the transforms under the target's projection.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "effects/EffectsServices.h"
#include "effects/entity/UiEnt3D.h"
#include "effects/entity/mesh/UiMesh.h"
#include "effects/particle/UiParticleDataManager.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/files/FileUtils.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/MeshFileWriter.h"
#include "support/TestFiles.h"
#include "support/UiPixelFixture.h"
#include "ui2d/director/UiDirectorServices.h"
#include "zsprite/ZspriteWriter.h"

namespace {

using testimg::Blend;
using testimg::RGBAf;

const int kSize = testgles::kUiTargetSize;
const RGBAf kBackground{30 / 255.0f, 50 / 255.0f, 70 / 255.0f, 1.0f};

// The texture: 4 x 4 texels, y from the top.
zspritefile::Rgba texel(int x, int y) {
    return zspritefile::Rgba{uint8_t(30 + 60 * x), uint8_t(40 + 50 * y), uint8_t(200 - 40 * x), 255};
}
RGBAf texelF(int x, int y) {
    const zspritefile::Rgba c = texel(x, y);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
// Point sampling at (u, v), v from the top: repeated, or clamped to the edge texels.
RGBAf sample(float u, float v, bool repeat) {
    auto index = [repeat](float t) {
        if (repeat) t -= std::floor(t);
        const int i = static_cast<int>(std::floor(t * 4));
        return i < 0 ? 0 : (i > 3 ? 3 : i);
    };
    return texelF(index(u), index(v));
}
RGBAf times(RGBAf c, const e2d::Color4F& k) { return {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a}; }

// A 32 x 32 quad in the xy-plane, texture v growing downwards, white; with a skeleton link,
// every vertex on bone 0.
meshfile::Mesh quad(bool skinned) {
    std::vector<meshfile::Vertex> v(4);
    const float p[4][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = p[i][0];
        v[i].y = p[i][1];
        v[i].u = p[i][0] / 32;
        v[i].v = 1 - p[i][1] / 32;
    }
    std::vector<meshfile::Weight> w;
    if (skinned)
        for (uint32_t i = 0; i < 4; ++i) w.push_back({i, 0, 1.0f});
    meshfile::Mesh m;
    m.submeshes.push_back(meshfile::drawableSubMesh(v, {0, 1, 2, 2, 1, 3}, w));
    m.hasLink = skinned;
    m.link = "slide.skeleton";
    return m;
}
// Bone 0 at the origin; clip "slide" moves it 32 along x over 2 s.
meshfile::Skeleton slide() {
    meshfile::Skeleton s;
    s.bones.push_back(meshfile::Bone{});
    meshfile::Clip c;
    c.name = "slide";
    c.length = 2;
    meshfile::Track t;
    meshfile::Key k0, k1;
    k1.time = 2;
    k1.pose.position[0] = 32;
    t.keys = {k0, k1};
    c.tracks = {t};
    s.clips = {c};
    return s;
}

e2d::Mat4 place(float x, float y, float angle, float scale) {
    e2d::Mat4 m;
    const float c = std::cos(angle), s = std::sin(angle);
    m.m_Data[0] = scale * c;
    m.m_Data[1] = scale * s;
    m.m_Data[4] = -scale * s;
    m.m_Data[5] = scale * c;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    return m;
}

class UiEnt3DPixels : public testgles::UiPixelFixture {
protected:
    UiEnt3DPixels() : UiPixelFixture(kBackground) {}
    void SetUp() override {
        openTarget();
        if (HasFatalFailure()) return;
        installEffectsServices();
        UiDirectorServices::install();
        e2d::FileUtils::getInstance()->setSearchPaths({dir.path()});
        director = e2d::Director::getInstance();
        openView();
        const auto picture = zspritefile::tga(4, 4, texel);
        for (const char* name : {"assets/effect/texture/check.tga", "assets/effect/texture/check2.tga"})
            ASSERT_TRUE(testfiles::writeFileBytes(dir.file(name), picture));
        ASSERT_TRUE(testfiles::writeFileBytes(dir.file("assets/effect/mesh/quad.mesh"), meshfile::writeMesh(quad(false))));
        ASSERT_TRUE(
            testfiles::writeFileBytes(dir.file("assets/effect/mesh/quadS.mesh"), meshfile::writeMesh(quad(true))));
        ASSERT_TRUE(testfiles::writeFileBytes(dir.file("assets/effect/mesh/slide.skeleton"),
                                              meshfile::writeSkeleton(slide())));
    }
    void TearDown() override {
        entities.clear();
        e2d::AutoreleasePool::getInstance()->clear();
        e2d::Director::destroyInstance();
        UiDirectorServices::uninstall();
        UiDirectorServices::setEntityServices(UiDirectorServices::EntityServices());
        UiParticleDataManager::PurgeParticleDataMgr();
        e2d::FileUtils::destroyInstance();
        closeTarget();
    }

    UiEnt3D* entity(const char* mesh, const char* texture) {
        entities.emplace_back(new UiEnt3D());
        UiEnt3D* e = entities.back().get();
        e->SetMesh(mesh);
        e->SetMaterialTexture(texture);
        return e;
    }
    bool settle(const std::vector<UiEnt3D*>& list) {
        for (int i = 0; i < 5000; ++i) {
            bool all = true;
            for (UiEnt3D* e : list)
                all = all && e->getTexture() && e->GetMeshRequest() == 0 && e->GetSkeletonRequest() == 0 &&
                      (!e->GetMesh()->HasSkeleton() || e->GetSkeletonInstance());
            if (all) return true;
            director->stepFrame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    testfiles::TempDir dir{"zv_ent3d_pixels"};
    e2d::Director* director = nullptr;
    std::vector<std::unique_ptr<UiEnt3D>> entities;
};

TEST_F(UiEnt3DPixels, TexturedMeshEntitiesLandOnTheirPixels) {
    UiEnt3D* skinned = entity("assets/effect/mesh/quadS.mesh", "assets/effect/texture/check.tga");
    UiEnt3D* turned = entity("assets/effect/mesh/quad.mesh", "assets/effect/texture/check.tga");
    UiEnt3D* clamped = entity("assets/effect/mesh/quad.mesh", "assets/effect/texture/check2.tga");
    skinned->SetAnimationEnable("slide", true, false);
    ASSERT_TRUE(settle({skinned, turned, clamped}));
    for (UiEnt3D* e : {skinned, turned, clamped})
        e->getTexture()->getRuntimeTexture()->SetFilterMode(rt::TextureFilterMode::Point);

    const e2d::Color4F tint(1, 0.5f, 1, 0.75f);
    skinned->SetBlendColor(tint);
    const e2d::Color4F half(1, 1, 1, 0.5f);
    turned->SetMaterialType(1);
    turned->SetBlendColor(half);
    turned->SetTextureOffset(0.25f, 0);
    clamped->SetTextureOffset(0.5f, 0);
    clamped->SetWrap(UiEnt3D::kWrapClampToEdge, UiEnt3D::kWrapRepeat);
    // Halfway through the clip: the bone has moved the quad 16 along x.
    ASSERT_TRUE(skinned->PreDraw(1.0f));
    ASSERT_TRUE(turned->PreDraw(1.0f));
    ASSERT_TRUE(clamped->PreDraw(1.0f));

    const testimg::Image shown = renderFrame(GetRenderer(), [&](UiRenderer*) {
        skinned->Draw(place(-120, -110, 0, 2), 1);
        turned->Draw(place(20, 10, 90 * 0.017453f, 2), 2);
        clamped->Draw(place(30, -110, 0, 2), 3);
    });

    // The same by this test's reading: the target's origin at its centre, one unit a pixel.
    testimg::Canvas canvas(kSize, kSize, kBackground);
    // Skinned: local x 16-48, y 0-32, doubled, moved by (-120, -110).
    canvas.quad(40, 18, 104, 82, Blend::Alpha, [&](float u, float v) { return times(sample(u, v, true), tint); });
    // Turned a quarter: local x runs up the screen and local y to the left; u scrolled by 0.25.
    canvas.quad(84, 138, 148, 202, Blend::Additive,
                [&](float u, float v) { return times(sample(1 - v + 0.25f, u, true), half); });
    // Scrolled by a half past its right edge, held at the edge texels.
    canvas.quad(158, 18, 222, 82, Blend::Alpha, [&](float u, float v) { return sample(u + 0.5f, v, false); });
    expectPicture("ent3d_entities", canvas, shown);
}

}  // namespace
