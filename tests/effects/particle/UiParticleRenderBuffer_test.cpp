/*
 * Feeds vertices, textures and materials into UiParticleRenderBuffer and checks the draw
 * instructions that come out of the 2D renderer. A buffer has to be sized and given a texture
 * before DrawBuffer records anything; the renderer then keeps pointers to the buffer's arrays and
 * property block instead of copies. That is why arrays used by a recent draw are retired to a list
 * shared by the buffers and freed some frames later. Further tests follow the same buffer inside
 * particle renderers, templates and their live copies, and with textures that arrive later from an
 * image sheet.
 */
#include "effects/particle/renderers/UiParticleRenderBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/FileNameHash.h"
#include "platform/engine2d/nodes/SpriteFramePod.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "support/ParticleTechniqueFixture.h"
#include "support/UiRendererFixture.h"
#include "support/ZspriteFixture.h"

namespace {

using zvtest::attributeText;
using zvtest::QuadRenderer;
using zvtest::savedKeys;

// The 2D renderer over the recording device, and a live particle system for the renderers.
class UiParticleRenderBufferTest : public UiRendererFixture {
protected:
    // The base fixture comes first because it sets up the renderer the tests draw with. The probe
    // kinds are registered before any test asks the technique for a "Quads" renderer.
    void SetUp() override {
        UiRendererFixture::SetUp();
        zvtest::registerProbeKinds();
        system = new MyParticleSystem("test");
        technique = system->CreateTechnique();
    }
    // Teardown runs from the particle objects down to the renderer: the system is released, then
    // the shared data manager is purged, and the autorelease pool is emptied while the base
    // fixture is still up.
    void TearDown() override {
        system->release();
        UiParticleDataManager::PurgeParticleDataMgr();
        e2d::AutoreleasePool::getInstance()->clear();
        UiRendererFixture::TearDown();
    }
    // The draws recorded since the renderer's last clean.
    std::vector<UIInstruction> draws() {
        // The visit turns the recorded commands into the flattened list. Entries of other kinds
        // are left out, so tests can count draws directly. The copied instructions still point at
        // the buffers' own vertices.
        renderer->visit();
        std::vector<UIInstruction> out;
        for (const UIInstruction& i : renderer->getFlattened())
            if (i.kind == kUIDraw) out.push_back(i);
        return out;
    }
    float addPower(const UiParticleRenderBuffer& b) {
        const rt::MaterialPropertyBlock::FloatProp* f = b.GetPropertyBlock()->FindFloat(rt::PropertyToID("_AddPower"));
        // A missing property gives -1, which no test expects, so it cannot be mistaken for a real
        // power.
        return f ? f->value : -1.0f;
    }
    // Fills `n` vertices with recognisable positions.
    void fill(UiParticleRenderBuffer& b, int n) {
        // Vertex i gets x = i, which lets a later read tell whether the memory still holds these
        // vertices. The buffer must already have room for n of them.
        for (int i = 0; i < n; ++i) b.GetVertices()[i].position = e2d::Vec3(float(i), 0, 0);
    }

    MyParticleSystem* system = nullptr;
    UiParticleTechnique* technique = nullptr;
};

TEST_F(UiParticleRenderBufferTest, QuadsReachThe2DRendererPremultipliedAtTheirZ) {
    UiParticleRenderBuffer b(false);
    // Two quads take 8 vertices and 12 indices. Without its own indices the buffer returns null
    // for them, and the draw still reports 12.
    b.NotitySizeChange(8, 12);
    EXPECT_EQ(nullptr, b.GetIndices());
    b.setTexture(makeTexture());
    fill(b, 8);
    e2d::Mat4 at;
    at.SetTranslate(rt::Vector3f(5, 6, 7));
    b.DrawBuffer(8, 12, at, 42, 0.0f, true);
    const std::vector<UIInstruction> got = draws();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(8, got[0].vertexCount);  // two quads
    EXPECT_EQ(12, got[0].indexCount);
    EXPECT_EQ(2, got[0].drawFlags);  // premultiplied alpha, no depth writes
    EXPECT_EQ(42, got[0].sortKey);
    EXPECT_EQ(gUiPSAddtive, got[0].material);
    EXPECT_EQ(b.GetPropertyBlock(), got[0].propertyBlock);
    // The instruction holds the buffer's own array, not a copy, so writing to the vertices after
    // the draw would change what is rendered.
    EXPECT_EQ(b.GetVertices(), got[0].vertices);
    // Element 12 is the x translation in a column-major matrix.
    EXPECT_EQ(5.0f, got[0].payload.matrix[12]);
    EXPECT_EQ(textures[0]->getRuntimeTexture(), got[0].texture);
    const rt::MaterialPropertyBlock::TextureProp* main = b.GetPropertyBlock()->FindTexture(rt::PropertyToID("_MainTex"));
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(textures[0]->getRuntimeTexture()->GetTextureID(), main->texture);

    // The list is emptied so that the final check sees just the calls below. Each of them must be
    // dropped whole rather than cut down to the available room.
    renderer->clean();
    b.DrawBuffer(12, 12, at, 0, 0.0f, true);  // more vertices than room
    b.DrawBuffer(8, 13, at, 0, 0.0f, true);   // more indices than room
    b.DrawBuffer(0, 0, at, 0, 0.0f, true);
    UiParticleRenderBuffer bare(false);
    bare.NotitySizeChange(8, 12);
    bare.DrawBuffer(8, 12, at, 0, 0.0f, true);  // no texture
    EXPECT_TRUE(draws().empty());
}

TEST_F(UiParticleRenderBufferTest, IndexedVerticesGoAsADynamicDraw) {
    UiParticleRenderBuffer b(true);
    b.NotitySizeChange(6, 9);
    ASSERT_NE(nullptr, b.GetIndices());
    // Index 8 is the last of the nine, so the array is cleared to its end and unused indices refer
    // to vertex 0.
    EXPECT_EQ(0, b.GetIndices()[8]);  // zeroed
    b.setTexture(makeTexture());
    // Three triangles over six vertices, the first two sharing an edge. This order does not follow
    // a quad pattern, so the caller has to supply it. The copy fills the nine entries exactly.
    const uint16_t order[] = {0, 1, 2, 1, 3, 2, 3, 4, 5};
    std::memcpy(b.GetIndices(), order, sizeof(order));
    b.DrawBuffer(6, 9, e2d::Mat4(), 3, 0.0f, false);
    const std::vector<UIInstruction> got = draws();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(6, got[0].vertexCount);
    EXPECT_EQ(9, got[0].indexCount);
    EXPECT_EQ(2, got[0].drawFlags);
}

TEST_F(UiParticleRenderBufferTest, TheAdditivePowerCountsOnlyForAMaterialType) {
    UiParticleRenderBuffer b(false);
    b.NotitySizeChange(4, 6);
    b.setTexture(makeTexture());
    // The power is 1 before any draw. While the material type is 0, a draw writes 1 again whatever
    // power it is given.
    EXPECT_EQ(1.0f, addPower(b));
    b.DrawBuffer(4, 6, e2d::Mat4(), 0, 2.5f, true);
    EXPECT_EQ(1.0f, addPower(b));
    b.SetMaterialType(1);
    b.DrawBuffer(4, 6, e2d::Mat4(), 0, 2.5f, true);
    EXPECT_EQ(2.5f, addPower(b));
    EXPECT_EQ(2.5f, b.GetLastPower());
    // Going back to type 0 must not leave the earlier 2.5 in the property block; the next draw
    // puts 1 back.
    b.SetMaterialType(0);
    b.DrawBuffer(4, 6, e2d::Mat4(), 0, 2.5f, true);
    EXPECT_EQ(1.0f, addPower(b));
}

TEST_F(UiParticleRenderBufferTest, TheMaterialFollowsTheTexturesAlphaKind) {
    UiParticleRenderBuffer b(false);
    b.NotitySizeChange(4, 6);
    UiTexture2D* combined = makeTexture();
    // Three kinds of texture are tried in turn: alpha combined in the same texture, alpha in a
    // second texture, and a plain one. The material is chosen again at each setTexture, so the
    // null left by the second kind does not stick.
    combined->setCombineAlpha(true);
    b.setTexture(combined);
    EXPECT_EQ(gUiPSAddtive_A, b.GetMaterial());
    UiTexture2D* separate = makeTexture();
    UiTexture2D* alpha = makeTexture();
    alpha->retain();  // taken over by setAlphaTexture
    separate->setAlphaTexture(alpha);
    b.setTexture(separate);
    EXPECT_EQ(nullptr, b.GetMaterial());
    b.DrawBuffer(4, 6, e2d::Mat4(), 0, 0.0f, true);  // still drawn, without a material
    const std::vector<UIInstruction> got = draws();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(nullptr, got[0].material);
    b.setTexture(makeTexture());
    EXPECT_EQ(gUiPSAddtive, b.GetMaterial());
}

TEST_F(UiParticleRenderBufferTest, TextureReferencesAndTheFramesShareOfTheTexture) {
    UiParticleRenderBuffer* b = new UiParticleRenderBuffer(false);
    UiTexture2D* t = makeTexture(128, 128);
    const int held = t->getReferenceCount();
    b->setTexture(t);
    b->setTexture(t);
    // Setting the same texture twice takes one reference, not two.
    EXPECT_EQ(held + 1, t->getReferenceCount());
    e2d::SpriteFramePod frame;
    frame.rect = e2d::Rect(32, 0, 64, 32);
    frame.texture = makeTexture(128, 128);
    b->setSpriteFrame(&frame);
    // The scales are the frame's share of the texture: 64 / 128 = 0.5 across and 32 / 128 = 0.25
    // down. Taking the frame's texture also gives back the reference to the earlier one.
    EXPECT_EQ(0.5f, b->GetUScale());
    EXPECT_EQ(0.25f, b->GetVScale());
    EXPECT_EQ(frame.texture, b->getTexture());
    EXPECT_EQ(held, t->getReferenceCount());
    b->setSpriteFrame(nullptr);  // nothing to show: nothing changes
    EXPECT_EQ(frame.texture, b->getTexture());
    delete b;
    // The count was measured on the other texture, but both come from makeTexture and start with
    // the same number of references, so it serves here too.
    EXPECT_EQ(held, frame.texture->getReferenceCount());
    // The blend function is only kept.
    UiParticleRenderBuffer c(false);
    EXPECT_EQ(e2d::BlendFunc::ALPHA_PREMULTIPLIED, c.getBlendFunc());
    c.setBlendFunc(e2d::BlendFunc::ADDITIVE);
    EXPECT_EQ(e2d::BlendFunc::ADDITIVE, c.getBlendFunc());
}

TEST_F(UiParticleRenderBufferTest, ColoursBecomeBytesClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and then 127, and 0.999
    // gives 254.7 and then 254. Values out of range are clamped, which also keeps 2e9 from
    // overflowing the conversion, and NaN becomes 0.
    struct Case {
        e2d::Color4F in;
        e2d::Color4B out;
    } cases[] = {{{1, 1, 1, 1}, {255, 255, 255, 255}},
                 {{0.5f, 0.25f, 0, 0.999f}, {127, 63, 0, 254}},
                 {{1.5f, -0.2f, nan, 2e9f}, {255, 0, 0, 255}}};
    for (const Case& c : cases) EXPECT_EQ(c.out, UiParticleRenderBuffer::ToColor4B(c.in));
}

// The 2D renderer reads what was recorded after the recording: a buffer replaced or destroyed
// in the frame of its draw leaves its arrays readable until two frames later.
TEST_F(UiParticleRenderBufferTest, ArraysADrawMayStillReadOutliveTheirBuffer) {
    e2d::Director* director = e2d::Director::getInstance();
    // The retired list is shared by all buffers and may hold leftovers of earlier tests, so the
    // checks count from its present size.
    const std::size_t before = UiParticleRenderBuffer::GetRetiredCount();
    UiParticleRenderBuffer* b = new UiParticleRenderBuffer(false);
    b->NotitySizeChange(8, 12);
    b->setTexture(makeTexture());
    fill(*b, 8);
    b->DrawBuffer(8, 12, e2d::Mat4(), 0, 0.0f, true);
    const e2d::Vertex2D* recorded = b->GetVertices();
    b->NotitySizeChange(16, 24);  // replaced in the frame of the draw
    // One entry is added for the drawn arrays. Deleting the buffer adds a second for the property
    // block, which the recorded draw also points to.
    EXPECT_EQ(before + 1, UiParticleRenderBuffer::GetRetiredCount());
    delete b;  // its new arrays were never drawn, its property block was
    EXPECT_EQ(before + 2, UiParticleRenderBuffer::GetRetiredCount());
    // The list is flattened after the buffer is gone, so the vertices read below come from retired
    // memory.
    const std::vector<UIInstruction> got = draws();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(recorded, got[0].vertices);
    EXPECT_EQ(7.0f, got[0].vertices[7].position.x);  // still there (the address sanitizer watches)
    EXPECT_EQ(0.0f, got[0].vertices[0].position.x);
    // Two frames on, the next buffer call lets them go.
    director->drawScene();
    // Retired memory is looked at when a buffer is resized, not when the frame ends, so a
    // throwaway buffer is resized to trigger it. After one frame both entries must still be there;
    // after the second, the same call empties the list.
    UiParticleRenderBuffer(false).NotitySizeChange(4, 6);
    EXPECT_EQ(before + 2, UiParticleRenderBuffer::GetRetiredCount());
    director->drawScene();
    UiParticleRenderBuffer(false).NotitySizeChange(4, 6);
    EXPECT_EQ(0u, UiParticleRenderBuffer::GetRetiredCount());
    // A buffer that drew nothing recently frees at once.
    UiParticleRenderBuffer idle(false);
    idle.NotitySizeChange(8, 12);
    // Nothing was drawn from the first arrays, so no instruction can refer to them and the resize
    // need not retire them.
    idle.NotitySizeChange(4, 6);
    EXPECT_EQ(0u, UiParticleRenderBuffer::GetRetiredCount());
}

TEST_F(UiParticleRenderBufferTest, TheRendererBaseNamesItsTextureAndKeys) {
    UiParticleRenderer* r = technique->CreateRender("Quads", true);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(50u, r->GetParticleQuota());
    // The quota of 50 particles at four vertices each gives room for 200.
    EXPECT_EQ(200u, static_cast<QuadRenderer*>(r)->buffer()->GetVertexCapacity());
    EXPECT_TRUE(r->SetAttribute(hashFileName("texture_name"), "smoke.png"));
    EXPECT_EQ("smoke.png", attributeText(r, "texture_name"));
    EXPECT_EQ("assets/effect/texture/smoke.png", attributeText(r, "full_tex_name"));
    EXPECT_TRUE(r->SetAttribute(hashFileName("mat_type"), "3"));
    EXPECT_EQ(3u, static_cast<QuadRenderer*>(r)->buffer()->GetMaterialType());
    EXPECT_TRUE(r->SetAttribute(hashFileName("add_power_ratio"), "2.345"));
    EXPECT_EQ("3", attributeText(r, "mat_type"));
    // The float nearest to 2.345 lies slightly above it, so two decimals give 2.35.
    EXPECT_EQ("2.35", attributeText(r, "add_power_ratio"));
    EXPECT_EQ((std::vector<std::string>{"texture_name=smoke.png", "mat_type=3", "add_power_ratio=2.35"}), savedKeys(r));
    EXPECT_FALSE(r->SetAttribute(hashFileName("billboard_type"), "point"));
    EXPECT_EQ("<none>", attributeText(r, "type"));
    EXPECT_FALSE(r->SetDynAttrib(hashFileName("texture_name"), nullptr));

    UiParticleRenderer* plain = technique->CreateRender("Quads", false);
    EXPECT_EQ(0u, plain->GetParticleQuota());  // not told
    EXPECT_TRUE(plain->SetAttribute(hashFileName("add_power_ratio"), "0.000001"));
    // A ratio of 0.000001 is accepted but not written out, and neither are the keys left unset.
    EXPECT_TRUE(savedKeys(plain).empty());
}

TEST_F(UiParticleRenderBufferTest, ATemplateNamesItsTextureItsLiveCopyLoadsIt) {
    // The flag has to be set before the renderer is created, since it decides whether a buffer is
    // made.
    system->SetIsTemplate(true);
    UiParticleRenderer* t = technique->CreateRender("Quads", true);
    EXPECT_EQ(nullptr, static_cast<QuadRenderer*>(t)->buffer());  // a template draws nothing
    EXPECT_TRUE(t->SetAttribute(hashFileName("texture_name"), "fire.png"));
    EXPECT_EQ("fire.png", attributeText(t, "texture_name"));
    EXPECT_EQ("", attributeText(t, "full_tex_name"));
    MyParticleSystem* live = new MyParticleSystem("live");
    UiParticleTechnique* copy = live->CreateTechnique();
    // The copy takes the texture name and the quota along. Because its system is live, the copied
    // renderer gets a buffer with 50 x 4 = 200 vertices and works out the full path, which stayed
    // empty in the template.
    technique->CopyAttributesTo(copy);
    ASSERT_NE(nullptr, copy->GetRender());
    EXPECT_EQ("assets/effect/texture/fire.png", attributeText(copy->GetRender(), "full_tex_name"));
    ASSERT_NE(nullptr, static_cast<QuadRenderer*>(copy->GetRender())->buffer());
    EXPECT_EQ(200u, static_cast<QuadRenderer*>(copy->GetRender())->buffer()->GetVertexCapacity());
    live->release();
}

// One image sheet of 128 x 128 whose one frame is 64 x 32.
class UiParticleRenderBufferSheetTest : public zvtest::ZspriteFixture {
protected:
    // Writes the sheet to a file and returns the path to load it by. The frame is smaller than its
    // image on purpose, so that the scales differ from 1 and from each other.
    std::string sheet(const std::string& name) {
        zspritefile::Sheet1 s;
        s.images.push_back({zspritefile::tgaFilled(128, 128, zspritefile::Rgba{255, 0, 0, 255}), {}});
        zspritefile::Animation1 a;
        a.name = "glow";
        zspritefile::Frame1 f;
        f.width = 64;
        f.height = 32;
        a.frames = {f};
        s.animations = {a};
        return file(name, zspritefile::writeFormat1(s));
    }
    void TearDown() override {
        UiParticleDataManager::PurgeParticleDataMgr();
        zvtest::ZspriteFixture::TearDown();
    }
};

TEST_F(UiParticleRenderBufferSheetTest, TheTextureComesFromTheSheetsFirstFrame) {
    const std::string path = sheet("glow.zsprite");
    UiParticleRenderBuffer b(false);
    b.SetTexturePath(path.c_str());
    ASSERT_NE(nullptr, b.GetResource());
    // Loading runs in the background: the resource exists at once and the pending number is not 0,
    // but the texture stays null until the pump delivers the sheet.
    EXPECT_NE(0u, b.GetPendingLoad());
    EXPECT_EQ(nullptr, b.getTexture());
    ASSERT_TRUE(pumpUntil([&] { return b.getTexture() != nullptr; }));
    EXPECT_EQ(0u, b.GetPendingLoad());
    EXPECT_EQ(0.5f, b.GetUScale());
    EXPECT_EQ(0.25f, b.GetVScale());
    EXPECT_EQ(gUiPSAddtive, b.GetMaterial());
    EXPECT_GE(b.GetResource()->getReferenceCount(), 1);

    // A sheet the manager holds ready is taken at once.
    UiParticleRenderBuffer again(false);
    again.SetTexturePath(path.c_str());
    EXPECT_EQ(b.getTexture(), again.getTexture());
    EXPECT_EQ(0u, again.GetPendingLoad());

    // A missing sheet leaves no texture; going away with a load pending tells nobody later.
    UiParticleRenderBuffer* missing = new UiParticleRenderBuffer(false);
    missing->SetTexturePath("none.zsprite");
    EXPECT_NE(0u, missing->GetPendingLoad());
    ResObj* pending = missing->GetResource();
    // This extra reference keeps the resource alive past the buffer, so its load can be followed
    // to the end. The buffer has to withdraw its request when deleted, or the finished load would
    // call into freed memory.
    pending->retain();
    delete missing;
    ASSERT_TRUE(settle(pending));
    EXPECT_EQ(kResStateFailed, pending->GetLoadState());
    pending->release();
    UiParticleRenderBuffer failed(false);
    failed.SetTexturePath("none.zsprite");
    EXPECT_EQ(nullptr, failed.getTexture());
    // Another path drops the sheet held before.
    ResObj* first = b.GetResource();
    const int refs = first->getReferenceCount();
    b.SetTexturePath("none.zsprite");
    // The buffer gives up exactly its own reference; the second buffer still uses the same sheet.
    EXPECT_EQ(refs - 1, first->getReferenceCount());
    b.SetTexturePath(nullptr);
    EXPECT_EQ(nullptr, b.GetResource());
}

}  // namespace
