// 3D entities through their managers and the 2D renderer: what PreDraw answers while mesh
// and skeleton load (or fail), the one drawDynVBO a draw records (flag word by blend and
// skinning, the shared material, the entity's property block, the transform given), the
// property block's values, wrap modes and texture offsets, skinned vertices each frame
// against the tests' own skinning, clips enabled before and after the skeleton, meshes the
// renderer cannot take, and entities destroyed while the renderer still holds their draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/entity/UiEnt3D.h"
#include "effects/entity/animation/UiAnimationStateSet.h"
#include "effects/entity/skeleton/SkeletonInstance.h"
#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "support/EntityResFixture.h"
#include "support/SkinningOracle.h"
#include "ui2d/renderer/UiRenderer.h"
#include "zsprite/ZspriteWriter.h"

namespace {

// SetUp writes a file under each of these mesh and texture paths before a test runs. A link in a
// mesh is a bare name looked up in the mesh's own folder: "s" leads to "assets/effect/mesh/s".
const char* const kPlain = "assets/effect/mesh/plain.mesh";   // the sample mesh without a skeleton
const char* const kHero = "assets/effect/mesh/hero.mesh";     // the sample mesh and its skeleton "s"
const char* const kLost = "assets/effect/mesh/lost.mesh";     // names a skeleton that is not there
const char* const kGrey = "assets/effect/mesh/grey.mesh";     // no colour element
const char* const kWide = "assets/effect/mesh/wide.mesh";     // colour, but 28-byte vertices
const char* const kSmall = "assets/effect/mesh/small.mesh";   // 3 vertices, skeleton "s" too
const char* const kTexA = "assets/effect/texture/a.tga";
const char* const kTexB = "assets/effect/texture/b.tga";

// Only the link fields differ from the sample mesh, so kPlain, kHero and kLost share one geometry
// and a difference between their draws comes from the skeleton.
meshfile::Mesh withLink(bool has, const std::string& link) {
    meshfile::Mesh m = meshfile::sampleMesh();
    m.hasLink = has;
    m.link = link;
    return m;
}

// One submesh of `size`-byte vertices: position, then (with colour) 4 colour bytes and
// texture coordinates, then padding.
meshfile::Mesh customMesh(bool colour, uint16_t size) {
    // One triangle, with indices that match the three vertices written below.
    meshfile::SubMesh sub;
    sub.indices = {0, 1, 2};
    sub.vertexCount = 3;
    meshfile::Element position, uv, col;
    position.type = 2;
    position.semantic = 1;
    uv.type = 1;
    uv.semantic = 7;
    // The offsets follow on from each other: three floats fill bytes 0 to 11, texture coordinates
    // start at 12 and colour at 20. That makes 24 bytes with colour and 20 without.
    uv.offset = 12;
    col.type = 4;
    col.semantic = 5;
    col.offset = 20;
    sub.declarations.push_back(colour ? std::vector<meshfile::Element>{position, uv, col}
                                      : std::vector<meshfile::Element>{position, uv});
    // A larger vertex gets one more element at offset 24, so its declaration covers the bytes
    // after the colour. With size 28 that is the last four bytes.
    if (size > 24) {
        meshfile::Element pad;
        pad.type = 0;
        pad.semantic = 9;
        pad.offset = 24;
        sub.declarations.back().push_back(pad);
    }
    meshfile::VertexBuffer vb;
    vb.vertexSize = size;
    // Everything starts at zero and only positions are filled in below, so colours and texture
    // coordinates stay zero. Tests on these meshes look at counts, pointers, sizes and flags, not
    // at what the vertices hold.
    vb.data.assign(3u * size, 0);
    for (int v = 0; v < 3; ++v) {
        // Vertex v stands at (v, 1, 2), so the three are (0, 1, 2), (1, 1, 2) and (2, 1, 2).
        const float p[3] = {float(v), 1, 2};
        std::memcpy(&vb.data[v * size], p, sizeof(p));
    }
    sub.buffers.push_back(vb);
    meshfile::Mesh m;
    m.submeshes.push_back(sub);
    return m;
}

// The draws of one frame as the renderer holds them.
struct Draws {
    // The instructions are copied and so outlive the renderer's next clean(). The pointers inside
    // them still lead to memory of the mesh, the skeleton instance or the property block, and are
    // good only as long as those are.
    std::vector<UIInstruction> list;
    std::size_t size() const { return list.size(); }
    const UIInstruction& operator[](std::size_t i) const { return list[i]; }
};

// The matrix is column-major, so the move goes into elements 12 to 14, the same slots the flag
// word test fills by hand.
e2d::Mat4 translation(float x, float y, float z) {
    e2d::Mat4 m;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    m.m_Data[14] = z;
    return m;
}

// Entities made through make() belong to the fixture and are given up in TearDown. A test that
// destroys an entity itself has to create it with plain new, or it would be destroyed twice.
class UiEnt3DTest : public zvtest::EntityResFixture {
protected:
    void SetUp() override {
        EntityResFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before files are written and a renderer is made on top of it.
        if (HasFatalFailure()) return;
        const meshfile::Bytes hero = meshfile::writeMesh(meshfile::sampleMesh());
        entityFile(kHero, hero);
        entityFile(kPlain, meshfile::writeMesh(withLink(false, "")));
        entityFile(kLost, meshfile::writeMesh(withLink(true, "nothing")));
        // The name has no extension because it must equal the mesh folder plus the link "s".
        entityFile("assets/effect/mesh/s", meshfile::writeSkeleton(meshfile::sampleSkeleton()));
        entityFile(kGrey, meshfile::writeMesh(customMesh(false, 20)));
        entityFile(kWide, meshfile::writeMesh(customMesh(true, 28)));
        // This mesh has the 24-byte layout with colour that the renderer takes. Linking it to the
        // same skeleton as the hero mesh lets a test swap meshes while the skeleton stays the
        // same.
        meshfile::Mesh small = customMesh(true, 24);
        small.hasLink = true;
        small.link = "s";
        entityFile(kSmall, meshfile::writeMesh(small));
        // The two textures differ in size, 4x4 against 2x2, so a test can tell from the width
        // which one an entity holds.
        entityFile(kTexA, zspritefile::tgaFilled(4, 4, zspritefile::Rgba{200, 100, 50, 255}));
        entityFile(kTexB, zspritefile::tgaFilled(2, 2, zspritefile::Rgba{10, 20, 30, 255}));
        renderer = CreateRender();
        renderer->init();
        renderer->clean();
    }
    void TearDown() override {
        // The order matters. Clearing the list sends each entity through Destroy, which only
        // queues those that drew in the current frame. The next call releases the queued ones
        // while the renderer and the base fixture's managers still exist.
        entities.clear();
        UiEnt3D::ReleaseDrawnEntities();
        ReleaseRender();
        EntityResFixture::TearDown();
    }

    // A plain delete would free an entity at once, even while a recorded draw still points at its
    // vertices and property block. Destroy can put that off until the next frame.
    struct Destroyer {
        void operator()(UiEnt3D* e) const { UiEnt3D::Destroy(e); }
    };

    // The returned pointer stays valid while the list grows, because the vector moves its
    // unique_ptrs and not the entities. The caller must not delete it.
    UiEnt3D* make() {
        entities.emplace_back(new UiEnt3D());
        return entities.back().get();
    }
    // An entity of that mesh (and texture), once all it asked for has been told to it.
    UiEnt3D* ready(const char* mesh, const char* texture = kTexA) {
        UiEnt3D* e = make();
        e->SetMesh(mesh);
        if (texture) e->SetMaterialTexture(texture);
        // This is EXPECT and not ASSERT because gtest's fatal assertions need a function that
        // returns void. After a timeout the entity is still returned, and the test goes on with
        // one that is not ready.
        EXPECT_TRUE(settled(e));
        return e;
    }
    // Pumps until the entity has no request open. Loads that failed count as settled too, so
    // callers check the state themselves. An entity that was given no mesh would wait until the
    // pump gives up.
    bool settled(UiEnt3D* e) {
        return pumpUntil([e] {
            UiMesh* mesh = e->GetMesh();
            if (!mesh || e->GetMeshRequest() != 0 || e->GetTextureRequest() != 0) return false;
            // The skeleton is asked for only after the mesh has arrived, so a mesh request of 0 is
            // not enough: a ready mesh with a link must also have its skeleton and no skeleton
            // request left.
            if (mesh->GetLoadState() == kResStateReady && mesh->HasSkeleton())
                return e->GetSkeleton() && e->GetSkeletonRequest() == 0;
            return true;
        });
    }

    // Records one frame and gives its draws.
    template <class Record>
    Draws frame(Record record) {
        // Old draws are dropped first, then record() adds its own, and visit() builds the
        // flattened list read below. The managers are not stepped here, so several calls can fall
        // within one manager frame, and an entity drawn here still counts as having drawn this
        // frame.
        renderer->clean();
        record();
        renderer->visit();
        Draws d;
        for (const UIInstruction& i : renderer->getFlattened())
            if (i.kind == kUIDraw) d.list.push_back(i);
        return d;
    }

    // Gives null when the block has no vector of that name, which the tests use to show that a
    // value has not been written yet.
    static const rt::MaterialPropertyBlock::VectorProp* vec(const UiEnt3D* e, const char* name) {
        return e->GetPropertyBlock()->FindVector(rt::PropertyToID(name));
    }

    UiRenderer* renderer = nullptr;
    // TearDown empties this list by hand. Left to the fixture's destructor, the entities would go
    // after the renderer and the managers.
    std::vector<std::unique_ptr<UiEnt3D, Destroyer>> entities;
};

TEST_F(UiEnt3DTest, PreDrawAnswersByWhatHasLoaded) {
    UiEnt3D* none = make();
    EXPECT_FALSE(none->PreDraw(0.1f));

    // The mesh is on its way: not yet.
    UiEnt3D* pending = make();
    pending->SetMesh(kPlain);
    EXPECT_NE(0u, pending->GetMeshRequest());
    EXPECT_FALSE(pending->PreDraw(0.1f));
    ASSERT_TRUE(settled(pending));
    EXPECT_TRUE(pending->PreDraw(0.1f));  // no skeleton: drawn as it is
    EXPECT_EQ(nullptr, pending->GetSkeleton());

    // The skeleton is asked for once the mesh is there (told here by hand, so that the
    // skeleton's read cannot have come back yet): not ready, not drawn.
    zvtest::RecordingUser user;
    UiMesh* mesh = loadMesh(kHero, &user);
    // The test's own reference keeps the mesh pointer good for the vertex comparison near the end,
    // whatever the entities do. The release() at the bottom balances it.
    mesh->retain();
    UiEnt3D* skinned = make();
    skinned->SetMesh(kHero);
    skinned->setResource(mesh, nullptr);
    EXPECT_EQ(0u, skinned->GetMeshRequest());
    ASSERT_NE(nullptr, skinned->GetSkeleton());
    EXPECT_EQ(kResStatePreparing, skinned->GetSkeleton()->GetLoadState());
    EXPECT_FALSE(skinned->PreDraw(0.1f));
    ASSERT_TRUE(settled(skinned));
    EXPECT_TRUE(skinned->PreDraw(0.1f));
    ASSERT_NE(nullptr, skinned->GetSkeletonInstance());
    EXPECT_EQ(3, skinned->GetBoneCount());

    // A skeleton that failed keeps the entity undrawn, and nothing is logged.
    android::clearLog();
    // The log was cleared just before, so the search below covers only the loading of this entity
    // and its PreDraw.
    UiEnt3D* lost = ready(kLost);
    ASSERT_NE(nullptr, lost->GetSkeleton());
    EXPECT_EQ(kResStateFailed, lost->GetSkeleton()->GetLoadState());
    EXPECT_FALSE(lost->PreDraw(0.1f));
    EXPECT_FALSE(android::logContains("UiEnt3D"));

    // A skeleton already ready whose completion has not been told yet: drawn unskinned.
    UiSkeleton* skeleton = loadSkeleton("assets/effect/mesh/s", &user);
    skeleton->retain();
    UiEnt3D* early = make();
    early->SetMesh(kHero);
    early->SetMaterialTexture(kTexA);
    // settled() would not do here: it also waits for the skeleton request to end, and so would run
    // past the very moment this part is about.
    ASSERT_TRUE(pumpUntil([early] { return early->GetMeshRequest() == 0 && early->getTexture(); }));
    ASSERT_NE(0u, early->GetSkeletonRequest());
    EXPECT_EQ(kResStateReady, early->GetSkeleton()->GetLoadState());
    EXPECT_TRUE(early->PreDraw(0.1f));
    Draws d = frame([&] { early->Draw(e2d::Mat4(), 0); });
    ASSERT_EQ(1u, d.size());
    // The bit 0x10000 is absent and the vertices are the mesh's own buffer, so the draw is
    // unskinned although the skeleton itself is ready.
    EXPECT_EQ(1, d[0].drawFlags);
    EXPECT_EQ(reinterpret_cast<const e2d::Vertex2D*>(mesh->GetVertexData()), d[0].vertices);
    // One more step delivers the skeleton's completion, and only then does the entity get its
    // skeleton instance.
    step();
    EXPECT_EQ(0u, early->GetSkeletonRequest());
    EXPECT_NE(nullptr, early->GetSkeletonInstance());
    mesh->release();
    skeleton->release();
}

TEST_F(UiEnt3DTest, NamesThatLoadNothingLeaveTheEntityUndrawn) {
    UiEnt3D* e = make();
    // A null name still gives the entity a mesh object, one in the failed state, so settled() can
    // finish and GetMesh() can be asked for its state.
    e->SetMesh(nullptr);
    e->SetMaterialTexture(nullptr);
    ASSERT_TRUE(settled(e));
    EXPECT_EQ(kResStateFailed, e->GetMesh()->GetLoadState());
    EXPECT_EQ(nullptr, e->getTexture());
    EXPECT_FALSE(e->PreDraw(0.1f));
    UiEnt3D* folder = make();
    folder->SetMesh("assets/effect/mesh/");
    folder->SetMaterialTexture("assets/effect/texture/");
    ASSERT_TRUE(settled(folder));
    EXPECT_FALSE(folder->PreDraw(0.1f));
    // Draw is called although PreDraw answered false, to show that Draw itself records nothing in
    // that case and does not depend on the caller's check.
    EXPECT_EQ(0u, frame([&] {
                      e->Draw(e2d::Mat4(), 0);
                      folder->Draw(e2d::Mat4(), 0);
                  }).size());
}

TEST_F(UiEnt3DTest, ADrawIsOneDynamicDrawWithTheFlagWordOfItsBlendAndSkinning) {
    struct Case {
        const char* mesh;
        int materialType;  // -1: the blend function (One, Zero) set directly
        int flags;
    };
    // The low bits come from the blend and 0x10000 is added for a skinned mesh. Type 1 gives 3 on
    // the plain mesh and 0x10000 + 3 = 0x10003 on the hero mesh. Type 7 gives the same word as
    // type 0.
    const Case cases[] = {
        {kPlain, 0, 1}, {kPlain, 1, 3}, {kPlain, 7, 1}, {kPlain, -1, 2},
        {kHero, 0, 0x10001}, {kHero, 1, 0x10003}, {kHero, -1, 0x10002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mesh) + " type " + std::to_string(c.materialType));
        UiEnt3D* e = ready(c.mesh);
        if (c.materialType >= 0)
            e->SetMaterialType(static_cast<MaterialType>(c.materialType));
        else
            e->setBlendFunc(e2d::BlendFunc::DISABLE);
        ASSERT_TRUE(e->PreDraw(0.25f));
        // A rotation of 90 x 0.017453 about (0, -1, 0), scaled by a half, then moved.
        const float a = 90 * 0.017453f;
        // The angle is about 1.5708, so elements 0 and 10 come out near 0, element 2 near 0.5 and
        // element 8 near -0.5. A transposed or rebuilt matrix would fail the byte comparison
        // below.
        e2d::Mat4 t;
        t.m_Data[0] = 0.5f * std::cos(a);
        t.m_Data[2] = 0.5f * std::sin(a);
        t.m_Data[5] = 0.5f;
        t.m_Data[8] = -0.5f * std::sin(a);
        t.m_Data[10] = 0.5f * std::cos(a);
        t.m_Data[12] = 3;
        t.m_Data[13] = -4;
        Draws d = frame([&] { e->Draw(t, 17); });
        ASSERT_EQ(1u, d.size());
        const UIInstruction& i = d[0];
        EXPECT_EQ(c.flags, i.drawFlags);
        EXPECT_EQ(gAlphaUVOffsetMat, i.material);
        // Needed beside the comparison above, which would also hold if both pointers were null,
        // and it guards the call on the next line.
        ASSERT_NE(nullptr, gAlphaUVOffsetMat);
        EXPECT_EQ("zvn/Alpha-UVOffset", gAlphaUVOffsetMat->GetShader()->GetName());
        EXPECT_EQ(e->GetPropertyBlock(), i.propertyBlock);
        EXPECT_EQ(e->getTexture()->getRuntimeTexture(), i.texture);
        EXPECT_EQ(17, i.sortKey);
        EXPECT_EQ(0, std::memcmp(t.m_Data, i.payload.matrix, sizeof(t.m_Data)));
        UiMesh* mesh = e->GetMesh();
        EXPECT_EQ(static_cast<int>(mesh->GetVertexCount()), i.vertexCount);
        EXPECT_EQ(static_cast<int>(mesh->GetIndexCount()), i.indexCount);
        EXPECT_EQ(mesh->GetIndexData(), i.indices);
        // A skinned draw points into the skeleton instance's buffer and not at a copy, so that
        // buffer must stay alive and unchanged until the renderer has visited the draw.
        const void* expected = c.flags & 0x10000
                                   ? static_cast<const void*>(e->GetSkeletonInstance()->GetAnimatedVertexData())
                                   : static_cast<const void*>(mesh->GetVertexData());
        EXPECT_EQ(expected, static_cast<const void*>(i.vertices));
    }
}

TEST_F(UiEnt3DTest, ThePropertyBlockHoldsTextureOffsetAndColour) {
    UiEnt3D* e = make();
    EXPECT_TRUE(e->GetPropertyBlock()->IsEmpty());
    // Set before there is a texture, the offset still shows up in the block once the texture
    // arrives, together with the default white colour.
    e->SetTextureOffset(0.25f, 0.5f);
    e->SetMesh(kPlain);
    e->SetMaterialTexture(kTexA);
    ASSERT_TRUE(settled(e));
    UiTexture2D* texture = e->getTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, e->GetTextureSheet()->GetFirstTexture2D());
    const rt::MaterialPropertyBlock& block = *e->GetPropertyBlock();
    const auto* main = block.FindTexture(rt::PropertyToID("_MainTex"));
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(texture->getRuntimeTexture()->GetTextureID(), main->texture);
    ASSERT_NE(nullptr, vec(e, "_UVOffset"));
    EXPECT_EQ(rt::Vector4f(0.25f, 0.5f, 0, 0), vec(e, "_UVOffset")->value);
    ASSERT_NE(nullptr, vec(e, "_Color"));
    EXPECT_EQ(rt::Vector4f(1, 1, 1, 1), vec(e, "_Color")->value);

    // The same texture again writes nothing.
    e->GetPropertyBlock()->Clear();
    e->setTexture(texture);
    EXPECT_TRUE(e->GetPropertyBlock()->IsEmpty());
    // A colour is written at once.
    e->SetBlendColor(e2d::Color4F(0.5f, 0.25f, 1, 0.75f));
    ASSERT_NE(nullptr, vec(e, "_Color"));
    EXPECT_EQ(rt::Vector4f(0.5f, 0.25f, 1, 0.75f), vec(e, "_Color")->value);
    EXPECT_EQ(nullptr, vec(e, "_UVOffset"));

    // An offset reaches the block when the entity draws; a scroll of 0.05 a frame for ten
    // frames moves it by 0.5.
    ASSERT_TRUE(e->IsOffsetChanged());
    for (int f = 1; f <= 10; ++f) {
        // Each offset is worked out from the start value and not added to the last one, so
        // rounding does not pile up: frame 1 gives 0.30 and frame 10 gives 0.75.
        e->SetTextureOffset(0.25f + 0.05f * f, 0.5f);
        EXPECT_TRUE(e->PreDraw(0.1f));
        Draws d = frame([&] { e->Draw(e2d::Mat4(), 0); });
        ASSERT_EQ(1u, d.size());
        EXPECT_FALSE(e->IsOffsetChanged());
        ASSERT_NE(nullptr, vec(e, "_UVOffset"));
        EXPECT_NEAR(0.25f + 0.05f * f, vec(e, "_UVOffset")->value.x, 1e-6);
    }
    EXPECT_NEAR(0.75f, vec(e, "_UVOffset")->value.x, 1e-6);
    EXPECT_EQ(0.5f, vec(e, "_UVOffset")->value.y);
}

TEST_F(UiEnt3DTest, NothingIsDrawnBeforeATextureAndBothChangesWait) {
    UiEnt3D* e = ready(kPlain, nullptr);
    e->SetTextureOffset(0.5f, 0);
    e->SetWrap(UiEnt3D::kWrapClampToEdge, UiEnt3D::kWrapRepeat);
    // PreDraw answers true without a texture, because it looks at the mesh and skeleton. It is
    // Draw that holds back, and it leaves both change flags up.
    ASSERT_TRUE(e->PreDraw(0.1f));
    Draws d = frame([&] { e->Draw(e2d::Mat4(), 0); });
    EXPECT_EQ(0u, d.size());
    EXPECT_TRUE(e->IsOffsetChanged());
    EXPECT_TRUE(e->IsWrapChanged());
    EXPECT_EQ(nullptr, vec(e, "_UVOffset"));

    // The texture of the sheet held before is not drawn once another sheet is asked for.
    e->SetMaterialTexture(kTexA);
    ASSERT_TRUE(settled(e));
    UiTexture2D* a = e->getTexture();
    ASSERT_NE(nullptr, a);
    // Asking for another sheet drops the current texture at once. Until the new one arrives the
    // entity records nothing, so the old picture is not shown under the new name.
    e->SetMaterialTexture(kTexB);
    EXPECT_EQ(nullptr, e->getTexture());
    EXPECT_EQ(0u, frame([&] { e->Draw(e2d::Mat4(), 0); }).size());
    ASSERT_TRUE(settled(e));
    ASSERT_NE(nullptr, e->getTexture());
    EXPECT_STREQ(kTexB, e->GetTextureSheet()->GetName());
    // Width 2 belongs to b.tga; a.tga is 4 wide.
    EXPECT_EQ(2, e->getTexture()->getPixelsWide());
    EXPECT_EQ(1u, frame([&] { e->Draw(e2d::Mat4(), 0); }).size());
}

TEST_F(UiEnt3DTest, WrapValuesSetTheTexturesWrapModeOnTheNextDraw) {
    struct Case {
        uint32_t s, t;
        rt::TextureWrapMode mode;
    };
    const uint32_t R = UiEnt3D::kWrapRepeat, C = UiEnt3D::kWrapClampToEdge;
    // The texture has one wrap mode for both axes, so a clamp on either axis clamps both. The last
    // row repeats the first to show the way back from Clamp to Repeat.
    const Case cases[] = {{R, R, rt::TextureWrapMode::Repeat},
                          {C, R, rt::TextureWrapMode::Clamp},
                          {R, C, rt::TextureWrapMode::Clamp},
                          {C, C, rt::TextureWrapMode::Clamp},
                          {R, R, rt::TextureWrapMode::Repeat}};
    UiEnt3D* e = ready(kPlain);
    EXPECT_EQ(R, e->GetWrapS());
    EXPECT_EQ(R, e->GetWrapT());
    rt::Texture* runtime = e->getTexture()->getRuntimeTexture();
    for (const Case& c : cases) {
        e->SetWrap(c.s, c.t);
        // The first row equals the values the entity starts with, so this also shows that SetWrap
        // raises the flag when the values stay the same.
        EXPECT_TRUE(e->IsWrapChanged());
        // Another user changes the shared texture: the entity sets it only when its own
        // values changed.
        runtime->SetWrapMode(c.mode == rt::TextureWrapMode::Clamp ? rt::TextureWrapMode::Repeat
                                                                  : rt::TextureWrapMode::Clamp);
        frame([&] { e->Draw(e2d::Mat4(), 0); });
        EXPECT_EQ(c.mode, runtime->GetWrapMode());
        EXPECT_FALSE(e->IsWrapChanged());
        // With the flag down, a second draw must leave the shared texture alone. In the (R, R)
        // rows Clamp is the opposite of the entity's own mode, so a draw that set the mode again
        // would show.
        runtime->SetWrapMode(rt::TextureWrapMode::Clamp);
        frame([&] { e->Draw(e2d::Mat4(), 0); });
        EXPECT_EQ(rt::TextureWrapMode::Clamp, runtime->GetWrapMode());
    }
}

TEST_F(UiEnt3DTest, EachFrameDrawsTheMeshSkinnedByItsEnabledClips) {
    struct Case {
        const char* name;
        std::vector<skinoracle::State> states;  // enabled before the skeleton loads, in name order
    };
    const Case cases[] = {
        {"action once", {{"action", 1, false}}},
        {"action and wave looping", {{"action", 1, true}, {"wave", 1, true}}},
    };
    // The expected vertices are computed from the same sample data the files were written from, so
    // no loaded resource takes part in them.
    const meshfile::Mesh mesh = meshfile::sampleMesh();
    const meshfile::Skeleton skeleton = meshfile::sampleSkeleton();
    const std::vector<skinoracle::JoinedVertex> joined = skinoracle::joinedVertices(mesh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiEnt3D* e = make();
        // No skeleton exists yet, so the entity can only remember the names and loop settings. The
        // loop after settled() checks that they reached the animation states.
        for (const skinoracle::State& s : c.states) EXPECT_TRUE(e->SetAnimationEnable(s.clip.c_str(), true, s.loop));
        e->SetMesh(kHero);
        e->SetMaterialTexture(kTexA);
        ASSERT_TRUE(settled(e));
        for (const skinoracle::State& s : c.states) {
            UiAnimationState* state = e->GetAnimationStates()->getAnimationState(s.clip);
            ASSERT_NE(nullptr, state);
            EXPECT_TRUE(state->getEnabled());
            EXPECT_EQ(s.loop, state->getLoop());
        }
        const float dt = 0.35f;
        // The entity adds 0.35 on each PreDraw, while the tests' own skinning is given the whole
        // time at once: 1.05 at frame 3 and 4.2 at frame 12. The tolerance of 1e-4 leaves room for
        // rounding between the two.
        for (int f = 1; f <= 12; ++f) {
            ASSERT_TRUE(e->PreDraw(dt));
            Draws d = frame([&] { e->Draw(e2d::Mat4(), f); });
            ASSERT_EQ(1u, d.size());
            ASSERT_EQ(0x10000, d[0].drawFlags & 0x10000);
            const auto expected = skinoracle::skin(
                joined, skinoracle::boneMatrices(skeleton, skinoracle::pose(skeleton, c.states, double(dt) * f)));
            ASSERT_EQ(expected.size(), static_cast<std::size_t>(d[0].vertexCount));
            for (std::size_t v = 0; v < expected.size(); ++v) {
                const e2d::Vertex2D& got = d[0].vertices[v];
                EXPECT_NEAR(expected[v].x, got.position.x, 1e-4) << "frame " << f << " vertex " << v;
                EXPECT_NEAR(expected[v].y, got.position.y, 1e-4) << "frame " << f << " vertex " << v;
                EXPECT_NEAR(expected[v].z, got.position.z, 1e-4) << "frame " << f << " vertex " << v;
                // Colour and texture coordinates are the mesh's own.
                const e2d::Vertex2D& own = reinterpret_cast<const e2d::Vertex2D*>(e->GetMesh()->GetVertexData())[v];
                EXPECT_EQ(own.colour, got.colour);
                EXPECT_EQ(own.uv.u, got.uv.u);
                EXPECT_EQ(own.uv.v, got.uv.v);
            }
        }
        // Back to the start.
        e->ResetData();
        for (const skinoracle::State& s : c.states)
            EXPECT_EQ(0.0f, e->GetAnimationStates()->getAnimationState(s.clip)->getTimePosition());
    }
}

TEST_F(UiEnt3DTest, ClipsAreEnabledAndDisabledByName) {
    UiEnt3D* e = make();
    EXPECT_FALSE(e->SetAnimationEnable("action", false, false));  // never enabled
    EXPECT_TRUE(e->SetAnimationEnable("action", true, false));
    // Enabling a clip before the skeleton has loaded succeeds for any name, since there is nothing
    // to check it against yet.
    EXPECT_TRUE(e->SetAnimationEnable("missing", true, true));
    e->SetMesh(kHero);
    ASSERT_TRUE(settled(e));
    UiAnimationState* action = e->GetAnimationStates()->getAnimationState("action");
    UiAnimationState* wave = e->GetAnimationStates()->getAnimationState("wave");
    ASSERT_NE(nullptr, action);
    ASSERT_NE(nullptr, wave);
    EXPECT_TRUE(action->getEnabled());
    EXPECT_FALSE(action->getLoop());
    EXPECT_FALSE(wave->getEnabled());
    // A name the skeleton lacks stays remembered and drives nothing.
    EXPECT_EQ(2u, e->GetEnabledAnimations().size());
    EXPECT_EQ(1u, e->GetEnabledAnimations().count("missing"));
    EXPECT_TRUE(e->PreDraw(0.5f));
    EXPECT_FLOAT_EQ(0.5f, action->getTimePosition());
    EXPECT_EQ(0.0f, wave->getTimePosition());

    EXPECT_TRUE(e->SetAnimationEnable("wave", true, true));
    EXPECT_TRUE(wave->getEnabled());
    EXPECT_TRUE(e->SetAnimationEnable("action", false, true));
    EXPECT_FALSE(action->getEnabled());
    EXPECT_EQ(0u, e->GetEnabledAnimations().count("action"));
    // The first disable removed the name, so a second one finds nothing to remove and answers
    // false, just as for a clip that was not enabled at all.
    EXPECT_FALSE(e->SetAnimationEnable("action", false, true));
    EXPECT_TRUE(e->PreDraw(0.5f));
    EXPECT_FLOAT_EQ(0.5f, action->getTimePosition());  // no longer advanced
    EXPECT_FLOAT_EQ(0.5f, wave->getTimePosition());
}

TEST_F(UiEnt3DTest, AMeshTheRendererCannotTakeIsLoggedOnEveryDraw) {
    // Each mesh differs from the layout that is drawn, 24 bytes with colour, in its own way: one
    // has no colour and 20 bytes, the other has colour but 28 bytes.
    for (const char* path : {kGrey, kWide}) {
        SCOPED_TRACE(path);
        UiEnt3D* e = ready(path);
        ASSERT_EQ(kResStateReady, e->GetMesh()->GetLoadState());
        // PreDraw does not look at the vertex format. The mesh has loaded well and is turned down
        // only in Draw.
        ASSERT_TRUE(e->PreDraw(0.1f));
        for (int i = 0; i < 2; ++i) {
            // Clearing inside the loop means the second draw has to log the message itself and
            // cannot pass on the first one's.
            android::clearLog();
            EXPECT_EQ(0u, frame([&] { e->Draw(e2d::Mat4(), 0); }).size());
            EXPECT_TRUE(android::logContains("UiEnt3D vertex format error"));
        }
    }
}

TEST_F(UiEnt3DTest, ANewMeshIsDrawnFromItsOwnVerticesUntilItsSkeletonArrives) {
    UiEnt3D* e = ready(kHero);
    ASSERT_NE(nullptr, e->GetSkeletonInstance());
    ASSERT_TRUE(e->PreDraw(0.1f));
    // The small mesh is ready already, so the entity holds it before it is told.
    zvtest::RecordingUser user;
    UiMesh* small = loadMesh(kSmall, &user);
    small->retain();
    e->SetMesh(kSmall);
    EXPECT_EQ(small, e->GetMesh());
    // The old instance's buffer was made for the hero mesh's vertices. Drawing it with the small
    // mesh's counts and indices would mix two meshes, so the draw below must be unskinned with the
    // small mesh's own 3 vertices.
    ASSERT_NE(nullptr, e->GetSkeletonInstance());  // still the one made for the first mesh
    EXPECT_TRUE(e->PreDraw(0.1f));
    Draws d = frame([&] { e->Draw(e2d::Mat4(), 0); });
    ASSERT_EQ(1u, d.size());
    EXPECT_EQ(1, d[0].drawFlags);
    EXPECT_EQ(3, d[0].vertexCount);
    EXPECT_EQ(reinterpret_cast<const e2d::Vertex2D*>(small->GetVertexData()), d[0].vertices);
    ASSERT_TRUE(settled(e));
    ASSERT_NE(nullptr, e->GetSkeletonInstance());
    // The instance has been made anew for the small mesh, as its buffer now has that mesh's size,
    // and the next draw is skinned again.
    EXPECT_EQ(small->GetVertexDataSize(), e->GetSkeletonInstance()->GetAnimatedVertexDataSize());
    EXPECT_TRUE(e->PreDraw(0.1f));
    d = frame([&] { e->Draw(e2d::Mat4(), 0); });
    ASSERT_EQ(1u, d.size());
    EXPECT_EQ(0x10001, d[0].drawFlags);
    small->release();
}

TEST_F(UiEnt3DTest, AnEntityThatDrewThisFrameIsDestroyedAtTheStartOfTheNext) {
    // Created with plain new and not make(), because this test destroys its entities itself.
    UiEnt3D* drawn = new UiEnt3D();
    drawn->SetMesh(kHero);
    drawn->SetMaterialTexture(kTexA);
    ASSERT_TRUE(settled(drawn));
    UiMesh* mesh = drawn->GetMesh();
    const int meshRefs = mesh->getReferenceCount();
    ASSERT_TRUE(drawn->PreDraw(0.2f));
    const void* vertices = drawn->GetSkeletonInstance()->GetAnimatedVertexData();
    // The bytes are copied while the entity is alive, to compare with what the renderer's pointer
    // leads to after Destroy.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(vertices),
                                    static_cast<const unsigned char*>(vertices) + mesh->GetVertexDataSize());

    // Recorded, then destroyed (a quota change, a system destroyed from Lua) before the
    // renderer reads the vertices: it reads them intact.
    renderer->clean();
    drawn->Draw(translation(1, 2, 3), 0);
    // At this point the recorded draw holds only a pointer to the vertices, and visit() has not
    // run. Freeing the entity now would leave that pointer dangling, so it waits in the pending
    // list and keeps its mesh reference.
    UiEnt3D::Destroy(drawn);
    EXPECT_EQ(1u, UiEnt3D::GetPendingDestroyCount());
    renderer->visit();
    std::vector<UIInstruction> draws;
    for (const UIInstruction& i : renderer->getFlattened())
        if (i.kind == kUIDraw) draws.push_back(i);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(0, std::memcmp(copy.data(), draws[0].vertices, copy.size()));
    EXPECT_EQ(meshRefs, mesh->getReferenceCount());

    // The next frame begins (the managers' update): it goes, and lets its mesh go.
    step();
    EXPECT_EQ(0u, UiEnt3D::GetPendingDestroyCount());
    EXPECT_EQ(meshRefs - 1, mesh->getReferenceCount());

    // One that never drew, or drew before this frame began, goes at once.
    UiEnt3D* idle = new UiEnt3D();
    // Its mesh is not waited for. No draw was recorded, so nothing in the renderer can point at
    // it.
    idle->SetMesh(kPlain);
    UiEnt3D::Destroy(idle);
    EXPECT_EQ(0u, UiEnt3D::GetPendingDestroyCount());
    UiEnt3D* older = new UiEnt3D();
    older->SetMesh(kPlain);
    older->SetMaterialTexture(kTexA);
    ASSERT_TRUE(settled(older));
    ASSERT_TRUE(older->PreDraw(0.1f));
    frame([&] { older->Draw(e2d::Mat4(), 0); });
    // The step begins a new frame, so the draw above belongs to an earlier one and Destroy no
    // longer has to wait.
    step();
    UiEnt3D::Destroy(older);
    EXPECT_EQ(0u, UiEnt3D::GetPendingDestroyCount());

    // The director's end takes the ones still waiting.
    UiEnt3D* last = new UiEnt3D();
    last->SetMesh(kPlain);
    last->SetMaterialTexture(kTexA);
    ASSERT_TRUE(settled(last));
    frame([&] { last->Draw(e2d::Mat4(), 0); });
    UiEnt3D::Destroy(last);
    EXPECT_EQ(1u, UiEnt3D::GetPendingDestroyCount());
    // The pool is emptied before the director goes, so objects waiting in it are released while
    // the director still exists.
    e2d::AutoreleasePool::getInstance()->clear();
    e2d::Director::destroyInstance();
    EXPECT_EQ(0u, UiEnt3D::GetPendingDestroyCount());
    // The fixture's pointer still named the destroyed director, so it is given the new instance
    // before TearDown runs.
    director = e2d::Director::getInstance();
}

}  // namespace
