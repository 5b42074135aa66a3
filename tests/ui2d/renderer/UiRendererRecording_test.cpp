// Recording of the 2D renderer: drawing order by sort key and group, matrix stacks, scissor
// in both renderer-kind states, stencil changes and the chunking of large draws.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "support/UiRendererFixture.h"

namespace {

// A tiny script of recording steps: "d<key>:<tag>" draws <tag> quads at <key>, "g<key>"
// pushes a group at <key>, "p" pops it. The result is the tags in drawing order.
std::vector<int> DrawOrder(UiRendererFixture& f, UiRenderer& r, const std::string& script) {
    // Steps are separated by whitespace and the script is not validated: a step that starts with
    // neither 'd' nor 'g' pops a group, and std::stoi throws if a number is missing.
    std::istringstream in(script);
    std::string step;
    while (in >> step) {
        if (step[0] == 'd') {
            const size_t colon = step.find(':');
            // The key is what stands between the 'd' and the colon, so it may be negative: in
            // "d-1:4" the colon is at 3, the key text is two characters long and reads "-1", and
            // the tag is 4.
            const int key = std::stoi(step.substr(1, colon - 1));
            const int tag = std::stoi(step.substr(colon + 1));
            // The tag travels as the number of quads, which makes each draw recognisable without a
            // texture or marker. Keep tags at 1820 or below; a larger draw is split into several
            // instructions and would show up as several tags.
            r.drawQuads(nullptr, gGUITextureMat, 1, f.identity, tag, f.quads(tag), key, nullptr);
        } else if (step[0] == 'g') {
            r.pushGroup(std::stoi(step.substr(1)));
        } else {
            r.popGroup();
        }
    }
    r.visit();
    std::vector<int> tags;
    // Four vertices make a quad, so a draw recorded with tag 3 has 12 vertices and comes back as
    // 3. Groups leave no entry of their own in the flattened list; only their contents appear.
    for (const UIInstruction& ins : r.getFlattened()) tags.push_back(ins.vertexCount / 4);
    return tags;
}

}  // namespace

// Adds nothing to the fixture, which supplies the renderer, the recording device and the quad and
// texture helpers; the class exists to give these tests their own suite name.
class UiRendererRecording : public UiRendererFixture {};

// In the third script the root holds keys 3, 4, 5 (the group), 5 and 6. The group's contents are
// sorted among themselves, -100 before 100, and stay together at key 5, ahead of the draw with tag
// 5 because the group was pushed first. That gives 1, 6, then 4, 3, then 5, 2.
TEST_F(UiRendererRecording, DrawingOrderFollowsKeysAndGroups) {
    struct Case {
        const char* script;
        std::vector<int> order;
    } cases[] = {
        {"d0:1 d0:2 d0:3", {1, 2, 3}},                          // equal keys: recording order
        {"d5:1 d3:2 d5:3 d-1:4", {4, 2, 1, 3}},                 // a lower key recorded later comes first
        {"d3:1 d6:2 g5 d100:3 d-100:4 p d5:5 d4:6", {1, 6, 4, 3, 5, 2}},  // a group is one block at its key
        {"g1 d2:1 g0 d1:2 d0:3 p d-1:4 p d0:5", {5, 4, 3, 2, 1}},          // nested groups
        {"g0 g0 g0 d1:1 p p p d0:2 d0:3", {1, 2, 3}},           // groups count as recorded before later equal keys
    };
    for (const Case& c : cases) {
        // The cases share one renderer, so each must start from an empty recording; otherwise the
        // tags of the previous script would be flattened again.
        renderer->clean();
        EXPECT_EQ(DrawOrder(*this, *renderer, c.script), c.order) << c.script;
    }
}

TEST_F(UiRendererRecording, GroupsAreNumberedFromOneEachFrameAndTheRootCannotBePopped) {
    EXPECT_EQ(renderer->pushGroup(0), 1);
    EXPECT_EQ(renderer->pushGroup(0), 2);
    renderer->popGroup();
    renderer->popGroup();
    renderer->popGroup();  // the root stays open
    EXPECT_TRUE(android::logContains("only the root group is open"));
    // Recorded after one pop too many, this draw must still reach the flattened list, which shows
    // that the extra pop left the root group usable.
    renderer->drawQuads(nullptr, gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->visit();
    EXPECT_EQ(renderer->getFlattened().size(), 1u);

    renderer->clean();
    EXPECT_EQ(renderer->pushGroup(0), 1);
    // The group is still open here. An unclosed, empty group does not stop the visit and
    // contributes no instruction.
    renderer->visit();
    EXPECT_TRUE(renderer->getFlattened().empty());
}

TEST_F(UiRendererRecording, MatrixStacksRecordPushesAndTheEntryBelowOnPop) {
    rt::GameObject* object = rt::GameObject::Create("UI Camera");
    rt::Camera* camera = object->AddComponent<rt::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    // Moving the camera off the origin makes its view matrix differ from the identity, so a stack
    // that ignored the camera would fail the comparison below.
    object->GetTransform().SetPosition(rt::Vector3f(0, 0, 5));
    const e2d::Mat4 camProj = camera->GetProjectionMatrix();
    const e2d::Mat4 camView = camera->GetWorldToCameraMatrix();
    e2d::Mat4 a, b;
    a.SetScale(rt::Vector3f(2, 2, 2));
    b.SetTranslate(rt::Vector3f(7, 0, 0));
    renderer->setUICamera(camera);
    // The base entries of both stacks are checked only after clean(), here and again once the
    // camera is removed; follow the same order when changing the camera in a test.
    renderer->clean();
    EXPECT_EQ(renderer->getViewMatrix(), camView);

    renderer->pushProjectionMatrix(a, 1);
    renderer->pushProjectionMatrix(b, 2);
    renderer->popProjectionMatrix(3);  // records a
    renderer->popProjectionMatrix(4);  // records the camera's projection
    renderer->popProjectionMatrix(5);  // unmatched: records it again
    renderer->pushViewMatrix(b, 6);
    EXPECT_EQ(renderer->getViewMatrix(), b);
    renderer->popViewMatrix(7);
    EXPECT_EQ(renderer->getViewMatrix(), camView);
    renderer->visit();

    const auto& f = renderer->getFlattened();
    ASSERT_EQ(f.size(), 7u);
    // The keys 1 to 7 rise in recording order, so sorting leaves the sequence as recorded. Entries
    // 0 and 1 are the pushes of a and b, entry 2 is the a uncovered by popping b, and entries 3
    // and 4 are the camera's projection from the last pop and the unmatched one.
    const e2d::Mat4 want[] = {a, b, a, camProj, camProj, b, camView};
    // Projection changes carry kind 1 and view changes kind 2.
    const int kinds[] = {1, 1, 1, 1, 1, 2, 2};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(f[i].kind, kinds[i]) << i;
        EXPECT_EQ(e2d::Mat4(f[i].payload.matrix), want[i]) << i;
        // Matrix changes are state instructions and carry no material, unlike draws, whose isState
        // is 0.
        EXPECT_EQ(f[i].isState, 1) << i;
        EXPECT_EQ(f[i].material, nullptr) << i;
    }

    // Without the camera the stacks start from the identity.
    renderer->setUICamera(nullptr);
    renderer->clean();
    EXPECT_TRUE(renderer->getViewMatrix().IsIdentity());
    rt::GameObject::Destroy(object);
}

TEST_F(UiRendererRecording, ScissorInBothRendererKindStates) {
    // Screen 800 x 600, visible 400 x 300, frame 800 x 600: scale 2, half size 200 x 150.
    for (int kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        const bool emulated = kind == 1 || kind == 2;
        // The kind is set before init(), and the scissor mode is checked after it, so each pass
        // through the loop initialises the renderer again.
        device.SetRendererKind(kind);
        renderer->init();
        EXPECT_EQ(renderer->isViewportScissor(), emulated);
        renderer->clean();
        renderer->setScissorRect(100, 50, 200, 120, 7);
        renderer->setScissorRect(0, 0, 800, 600, 1000);  // what the GL view records when its last scissor pops
        renderer->visit();
        const auto& f = renderer->getFlattened();
        if (!emulated) {
            ASSERT_EQ(f.size(), 2u);
            EXPECT_EQ(f[0].kind, kUISetScissor);
            EXPECT_EQ(f[0].payload.rect.x, 100);
            EXPECT_EQ(f[0].payload.rect.y, 50);
            EXPECT_EQ(f[0].payload.rect.width, 200);
            EXPECT_EQ(f[0].payload.rect.height, 120);
        } else {
            // Under emulation one scissor call becomes two instructions, a viewport and then a
            // matching projection, so two calls give four.
            ASSERT_EQ(f.size(), 4u);
            EXPECT_EQ(f[0].kind, kUISetViewport);
            EXPECT_EQ(f[0].payload.rect.x, 100);
            // The viewport's y is counted from the opposite edge of the 600 high screen: 600 - 50
            // - 120 = 430.
            EXPECT_EQ(f[0].payload.rect.y, 600 - 50 - 120);
            EXPECT_EQ(f[1].kind, kUISetProjection);
            e2d::Mat4 ortho;
            // Each edge is divided by the scale and moved by the half size: x runs from 100 / 2 -
            // 200 = -150 to 300 / 2 - 200 = -50, y from 50 / 2 - 150 = -125 to 170 / 2 - 150 =
            // -65. Shrinking the projection along with the viewport keeps the content at its place
            // and size.
            ortho.SetOrtho(-150, -50, -125, -65, -1000, 1000);
            EXPECT_EQ(e2d::Mat4(f[1].payload.matrix), ortho);
            // The rectangle's corners land on the viewport's corners.
            const rt::Vector3f lo = e2d::Mat4(f[1].payload.matrix).MultiplyPoint(rt::Vector3f(-150, -125, 0));
            EXPECT_NEAR(lo.x, -1, 1e-5);
            EXPECT_NEAR(lo.y, -1, 1e-5);
            // The full frame gives the whole screen and the whole visible area back.
            EXPECT_EQ(f[2].kind, kUISetViewport);
            EXPECT_EQ(f[2].payload.rect.y, 0);
            EXPECT_EQ(f[2].payload.rect.height, 600);
            ortho.SetOrtho(-200, 200, -150, 150, -1000, 1000);
            EXPECT_EQ(e2d::Mat4(f[3].payload.matrix), ortho);
        }
        // Calls made during init() and recording are dropped, so the counts below cover the replay
        // alone.
        device.ClearCalls();
        renderer->renderOverlays();
        if (!emulated) {
            EXPECT_EQ(lines(rt::GfxCallKind::SetScissorRect),
                      (std::vector<std::string>{"SetScissorRect 100,50,200,120", "SetScissorRect 0,0,800,600"}));
            // The two mechanisms exclude each other on the device: real scissoring never touches
            // the viewport here, and emulation below never sets a scissor rectangle.
            EXPECT_EQ(device.CountOf(rt::GfxCallKind::SetViewport), 0);
        } else {
            EXPECT_EQ(lines(rt::GfxCallKind::SetViewport),
                      (std::vector<std::string>{"SetViewport 100,430,200,120", "SetViewport 0,0,800,600"}));
            EXPECT_EQ(device.CountOf(rt::GfxCallKind::SetProjectionMatrix), 2);
            EXPECT_EQ(device.CountOf(rt::GfxCallKind::SetScissorRect), 0);
        }
    }
}

TEST_F(UiRendererRecording, StencilChangesReplayInKeyOrder) {
    rt::GfxStencilDesc write, test, off;
    write.enabled = test.enabled = true;
    write.readMask = write.writeMask = 1;
    // With Never, the shape's pixels all fail the stencil test and reach no colour output, while
    // Replace on failure stores the reference value 1 where the shape covers. The Equal test then
    // lets content through only at those pixels.
    write.front.compare = write.back.compare = rt::CompareFunc::Never;
    write.front.fail = write.back.fail = rt::StencilOp::Replace;
    test.readMask = test.writeMask = 1;
    test.front.compare = test.back.compare = rt::CompareFunc::Equal;
    const rt::DeviceStencilState* sWrite = rt::GfxDevice::CreateStencilState(write);
    const rt::DeviceStencilState* sTest = rt::GfxDevice::CreateStencilState(test);
    const rt::DeviceStencilState* sOff = rt::GfxDevice::CreateStencilState(off);
    UiTexture2D* tex = makeTexture();

    // A clipping node records its content first, then its states around it.
    renderer->drawQuads(tex, gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);      // content
    renderer->setStencilState(sOff, 0, 1000);
    renderer->setStencilState(sTest, 1, -400);
    renderer->drawQuads(tex, gGUITextureMat, 1, identity, 2, quads(2), -500, nullptr);   // stencil shape
    // Recorded last but with the lowest key. Sorted, the keys read -1000 write, -500 shape, -400
    // test, 0 content, 1000 off, which is the order that clipping needs.
    renderer->setStencilState(sWrite, 1, -1000);
    renderer->visit();
    renderer->renderOverlays();

    std::vector<std::string> seen;
    for (const rt::GfxCall& c : device.Calls()) {
        if (c.kind == rt::GfxCallKind::SetStencilState)
            seen.push_back(c.object == sWrite ? "write" : c.object == sTest ? "test" : c.object == sOff ? "off" : "?");
        // Six indices make a quad, so the index count tells the draws apart: 12 indices are the
        // two-quad shape, 6 the one-quad content.
        if (c.kind == rt::GfxCallKind::DrawBuffers) seen.push_back("draw" + std::to_string(c.ints[2] / 6));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"write", "draw2", "test", "draw1", "off"}));
    // The second stencil change is the test state, and it must arrive with the reference value 1
    // it was recorded with.
    EXPECT_EQ(device.CallsOf(rt::GfxCallKind::SetStencilState)[1].ints[0], 1);
}

TEST_F(UiRendererRecording, LargeDrawsAreRecordedInChunksThatStayInsideTheIndexBuffers) {
    UiTexture2D* tex = makeTexture();
    // A full chunk is 1820 quads, or 7280 vertices and 10920 indices. For 4000 quads, 16000
    // vertices split into 7280 + 7280 + 1440.
    struct QuadCase { int quads; std::vector<int> vertices; } quadCases[] = {
        {1820, {7280}}, {1821, {7280, 4}}, {4000, {7280, 7280, 1440}}};
    for (const QuadCase& c : quadCases) {
        renderer->clean();
        const e2d::VertexQuad* q = quads(c.quads);
        renderer->drawQuads(tex, gGUITextureMat, 1, identity, c.quads, q, 3, nullptr);
        renderer->visit();
        const auto& f = renderer->getFlattened();
        ASSERT_EQ(f.size(), c.vertices.size()) << c.quads;
        // Walks the caller's array as one run of vertices. Every chunk uses the index buffer from
        // its beginning, so its vertex pointer has to advance past the chunks before it. This
        // relies on a quad being four vertices laid out without gaps.
        const e2d::Vertex2D* next = &q[0].tl;
        for (size_t i = 0; i < f.size(); ++i) {
            EXPECT_EQ(f[i].vertexCount, c.vertices[i]);
            EXPECT_EQ(f[i].indexCount, c.vertices[i] / 4 * 6);
            EXPECT_EQ(f[i].indices, renderer->getQuadIndices());
            EXPECT_EQ(f[i].vertices, next);
            EXPECT_EQ(f[i].sortKey, 3);
            next += f[i].vertexCount;
        }
        // The chunks still form one run: one draw.
        ASSERT_EQ(renderer->getBatchOutputs().at(0).runCount, 1) << c.quads;
    }

    // Up to 10922 vertices fit in one chunk. Beyond that the chunks are 10920 long, a multiple of
    // 3, so no triangle is divided between two chunks: 10923 gives 10920 + 3.
    struct DynCase { int vertices; std::vector<int> chunks; } dynCases[] = {
        {10922, {10922}}, {10923, {10920, 3}}, {25000, {10920, 10920, 3160}}};
    for (const DynCase& c : dynCases) {
        renderer->clean();
        std::vector<e2d::Vertex2D> v(static_cast<size_t>(c.vertices));
        renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, v.data(), c.vertices, nullptr, 0, 0, nullptr);
        renderer->visit();
        const auto& f = renderer->getFlattened();
        ASSERT_EQ(f.size(), c.chunks.size()) << c.vertices;
        for (size_t i = 0; i < f.size(); ++i) {
            EXPECT_EQ(f[i].vertexCount, c.chunks[i]);
            EXPECT_EQ(f[i].indexCount, c.chunks[i]);
            EXPECT_LE(f[i].indexCount, UiRenderer::kSequentialIndexCount);
            EXPECT_EQ(f[i].indices, renderer->getSequentialIndices());
        }
    }
    const uint16_t* quadIb = renderer->getQuadIndices();
    // Quad 1819 is the last of a full chunk and starts at vertex 1819 * 4 = 7276. Its two
    // triangles share the edge between 7277 and 7278.
    EXPECT_EQ(std::vector<uint16_t>(quadIb + 6 * 1819, quadIb + 6 * 1820),
              (std::vector<uint16_t>{7276, 7277, 7278, 7279, 7278, 7277}));
    // The largest unsplit draw of 10922 vertices reads up to this entry, and each entry equals its
    // own position.
    EXPECT_EQ(renderer->getSequentialIndices()[10921], 10921);
}

TEST_F(UiRendererRecording, DrawsRecordTheTexturesOfTheirTextureAndNoVertexCopy) {
    UiTexture2D* tex = makeTexture();
    UiTexture2D* alpha = makeTexture();
    alpha->retain();  // the texture takes one reference
    tex->setAlphaTexture(alpha);
    const e2d::VertexQuad* q = quads(2);
    e2d::Mat4 t;
    t.SetTranslate(rt::Vector3f(5, 6, 0));
    // The flags value must come back unchanged in the instruction, upper bits included.
    renderer->drawQuads(tex, gGUITextMat, 0x10002, t, 2, q, 9, nullptr);
    // Without an index array the draw uses the sequential indices, one per vertex, hence the index
    // count of 3 checked below. The null texture must give null for both recorded textures.
    renderer->drawDynVBO(nullptr, gGUITextureMat, 1, identity, q, 3, nullptr, 0, 10, nullptr);
    renderer->visit();
    const auto& f = renderer->getFlattened();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].texture, tex->getRuntimeTexture());
    EXPECT_EQ(f[0].alphaTexture, alpha->getRuntimeTexture());
    EXPECT_EQ(f[0].material, gGUITextMat);
    EXPECT_EQ(f[0].drawFlags, 0x10002);
    EXPECT_EQ(e2d::Mat4(f[0].payload.matrix), t);
    EXPECT_EQ(f[0].vertices, &q[0].tl);
    EXPECT_EQ(f[0].isState, 0);
    EXPECT_EQ(f[1].texture, nullptr);
    EXPECT_EQ(f[1].alphaTexture, nullptr);
    EXPECT_EQ(f[1].indexCount, 3);

    // A draw of nothing is a draw instruction of no vertices and no indices; counts without
    // vertex data, negative counts and indices of no vertices record nothing (a log line).
    renderer->clean();
    renderer->drawQuads(tex, gGUITextureMat, 1, identity, 0, q, 3, nullptr);
    renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, nullptr, 0, nullptr, 0, 4, nullptr);
    const uint16_t none[1] = {0};
    renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, q, 0, none, 0, 5, nullptr);
    EXPECT_EQ(renderer->getInstructionCount(), 3);
    // Each of these six calls is refused for a different bad argument or pair of arguments, so the
    // instruction count must stay at the 3 recorded above.
    renderer->drawQuads(tex, gGUITextureMat, 1, identity, 3, nullptr, 0, nullptr);
    renderer->drawQuads(tex, gGUITextureMat, 1, identity, -1, q, 0, nullptr);
    renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, nullptr, 3, nullptr, 0, 0, nullptr);
    renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, q, -3, nullptr, 0, 0, nullptr);
    renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, q, 4, none, -1, 0, nullptr);
    renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, q, 0, none, 1, 0, nullptr);
    EXPECT_EQ(renderer->getInstructionCount(), 3);
    EXPECT_TRUE(android::logContains("UiRenderer::drawQuads: 3 quads without vertex data; nothing recorded"));
    EXPECT_TRUE(android::logContains("UiRenderer::drawQuads: -1 quads; nothing recorded"));
    EXPECT_TRUE(android::logContains("UiRenderer::drawDynVBO: 1 indices of no vertices; nothing recorded"));
    renderer->visit();
    const auto& empty = renderer->getFlattened();
    ASSERT_EQ(empty.size(), 3u);
    for (size_t i = 0; i < empty.size(); ++i) {
        EXPECT_EQ(empty[i].kind, kUIDraw) << i;
        // The empty draws were given keys 3, 4 and 5, so position i has key i + 3.
        EXPECT_EQ(empty[i].sortKey, static_cast<int>(i) + 3) << i;
        EXPECT_EQ(empty[i].vertexCount, 0) << i;
        EXPECT_EQ(empty[i].indexCount, 0) << i;
        EXPECT_EQ(empty[i].texture, tex->getRuntimeTexture()) << i;
    }
    EXPECT_EQ(empty[0].indices, renderer->getQuadIndices());
    // The third empty draw brought its own index array, so it is left out of this check.
    EXPECT_EQ(empty[1].indices, renderer->getSequentialIndices());
}

TEST_F(UiRendererRecording, OneRendererAtATimeAndTheEmulatorFlagIsLogged) {
    // Creating while a renderer exists returns the existing one, here the fixture's.
    EXPECT_EQ(CreateRender(), renderer);
    EXPECT_EQ(GetRenderer(), renderer);
    EXPECT_TRUE(android::logContains("_isEmulator 0"));
    ReleaseRender();
    EXPECT_EQ(GetRenderer(), nullptr);
    ReleaseRender();  // nothing to release

    UiRenderer::setEmulatorQuery([] { return true; });
    // The fixture's pointer is replaced because the renderer it named has been released.
    renderer = CreateRender();
    // The query is static and would otherwise stay set for later tests. Clearing it before
    // isEmulator() is read also shows that the answer was taken when the renderer was created.
    UiRenderer::setEmulatorQuery(nullptr);
    EXPECT_TRUE(renderer->isEmulator());
    EXPECT_TRUE(android::logContains("_isEmulator 1"));
}

TEST_F(UiRendererRecording, TheWhiteTextureWrapsTheRuntimesBuiltInWhite) {
    UiTexture2D* white = renderer->getWhiteTexture();
    ASSERT_NE(white, nullptr);
    // A second request returns the same wrapper, not a new one.
    EXPECT_EQ(white, renderer->getWhiteTexture());
    EXPECT_EQ(white->getRuntimeTexture(), rt::Texture2D::GetWhiteTexture());
    // The pixels belong to the runtime and are shared, so the wrapper must not count itself as
    // their owner.
    EXPECT_FALSE(white->ownsRuntimeTexture());
    EXPECT_EQ(white->getPixelsWide(), 4);
    const rt::Texture2D* w = rt::Texture2D::GetWhiteTexture();
    // Every byte is 255, so multiplying by this texture leaves a vertex colour unchanged. ASSERT
    // stops at the first wrong byte and avoids a failure message for each one.
    for (size_t i = 0; i < w->GetRawImageDataSize(); ++i) ASSERT_EQ(w->GetRawImageData()[i], 255);
}
