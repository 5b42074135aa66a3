// Batching of the flattened 2D frame into runs and outputs, and its drawing on the recording
// device: the calls made, their order, their flags words and the state changes filtered.
#include <gtest/gtest.h>

#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "support/UiRendererFixture.h"

using rt::GfxCallKind;

class UiBatching : public UiRendererFixture {
public:
    // Gives the length of each run, counted in instructions, over all outputs in key order. An
    // output stores only a pointer to the first instruction of each run, so a length is the
    // distance to the next run's first one. This works because the flattened instructions lie in
    // one contiguous array.
    std::vector<int> runSizes() const {
        std::vector<int> out;
        for (const auto& entry : renderer->getBatchOutputs()) {
            const BatchOutput& o = entry.second;
            for (int i = 0; i < o.runCount; ++i) {
                const UIInstruction* first = o.runFirst[static_cast<size_t>(i)];
                const UIInstruction* next = i + 1 < o.runCount ? o.runFirst[static_cast<size_t>(i + 1)] : nullptr;
                if (!next) {
                    // The last run of an output ends where the next output begins, so the map is
                    // asked for the entry after this key.
                    auto nextOut = renderer->getBatchOutputs().upper_bound(entry.first);
                    if (nextOut != renderer->getBatchOutputs().end() && nextOut->second.runCount)
                        next = nextOut->second.runFirst[0];
                }
                // With no following run, the end of the flattened array closes the last one.
                const UIInstruction* end =
                    next ? next : renderer->getFlattened().data() + renderer->getFlattened().size();
                out.push_back(static_cast<int>(end - first));
            }
        }
        return out;
    }
};

// Two draws are recorded for each case and the runs counted: one if they batch, two if their
// states differ. The first draw is the same in all cases except for its block, so a split comes
// from the one thing that the case changes.
TEST_F(UiBatching, RunsSplitWhereMaterialTexturesFlagsOrBlockContentDiffer) {
    UiTexture2D* texA = makeTexture();
    UiTexture2D* texB = makeTexture();
    UiTexture2D* withAlpha = makeTexture();
    UiTexture2D* alpha = makeTexture();
    alpha->retain();
    withAlpha->setAlphaTexture(alpha);
    const int mainTex = rt::PropertyToID("_MainTex");
    rt::MaterialPropertyBlock power1, power1b, power2, implicitA;
    // power1 and power1b are separate objects of equal content and power2 differs only in its
    // number, so the cases can tell a comparison of contents from one of pointers.
    for (rt::MaterialPropertyBlock* b : {&power1, &power1b, &power2}) b->AddTexture(mainTex, 2, texA->getRuntimeTexture()->GetTextureID());
    power1.AddFloat(rt::PropertyToID("_AddPower"), 1);
    power1b.AddFloat(rt::PropertyToID("_AddPower"), 1);
    power2.AddFloat(rt::PropertyToID("_AddPower"), 2);
    // Holds just the main texture, the same content that a draw of texA without a block stands
    // for. That is why the two are expected to share a run.
    implicitA.AddTexture(mainTex, 2, texA->getRuntimeTexture()->GetTextureID());
    e2d::Mat4 moved;
    moved.SetTranslate(rt::Vector3f(10, 0, 0));

    struct Draw {
        UiTexture2D* tex;
        rt::Material* mat;
        // The low bits carry the blend code and 0x10000 turns depth writing on. 0x101 adds only a
        // bit that the comparison ignores, so it still batches with flags of 1.
        int flags;
        rt::MaterialPropertyBlock* block;
        bool moved;
        int key;
    };
    // `second` is the draw under test, `runs` the expected number of runs and `firstBlock` the
    // block given to the fixed first draw.
    struct Case {
        const char* what;
        Draw second;
        int runs;
        rt::MaterialPropertyBlock* firstBlock;
    } cases[] = {
        {"same everything", {texA, gGUITextureMat, 1, nullptr, false, 0}, 1, nullptr},
        {"another transform and key", {texA, gGUITextureMat, 1, nullptr, true, 4}, 1, nullptr},
        {"another texture", {texB, gGUITextureMat, 1, nullptr, false, 0}, 2, nullptr},
        {"an alpha texture", {withAlpha, gGUITextureMat, 1, nullptr, false, 0}, 2, nullptr},
        {"another material", {texA, gGUITextMat, 1, nullptr, false, 0}, 2, nullptr},
        {"another blend code", {texA, gGUITextureMat, 2, nullptr, false, 0}, 2, nullptr},
        {"depth write", {texA, gGUITextureMat, 0x10001, nullptr, false, 0}, 2, nullptr},
        {"unused flag bits", {texA, gGUITextureMat, 0x101, nullptr, false, 0}, 1, nullptr},
        {"blocks of equal content", {texA, gGUITextureMat, 1, &power1b, false, 0}, 1, &power1},
        {"blocks of other content", {texA, gGUITextureMat, 1, &power2, false, 0}, 2, &power1},
        {"the same block", {texA, gGUITextureMat, 1, &power2, false, 0}, 1, &power2},
        {"no block beside its texture block", {texA, gGUITextureMat, 1, &implicitA, false, 0}, 1, nullptr},
        {"no block beside a fuller block", {texA, gGUITextureMat, 1, &power1, false, 0}, 2, nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts a new frame; without the clean the instructions of the cases before
        // would be counted too.
        renderer->clean();
        renderer->drawQuads(texA, gGUITextureMat, 1, identity, 1, quads(1), 0, c.firstBlock);
        const Draw& d = c.second;
        renderer->drawQuads(d.tex, d.mat, d.flags, d.moved ? moved : identity, 1, quads(1), d.key, d.block);
        renderer->visit();
        EXPECT_EQ(static_cast<int>(runSizes().size()), c.runs) << c.what;
    }

    // A state instruction between two draws that would batch makes three runs.
    renderer->clean();
    // The two blocks have equal content and the transform does not matter, so without the scissor
    // in the middle these draws would form one run.
    renderer->drawQuads(texA, gGUITextureMat, 1, identity, 1, quads(1), 0, &power1);
    renderer->setScissorRect(0, 0, 10, 10, 0);
    renderer->drawQuads(texA, gGUITextureMat, 1, moved, 1, quads(1), 0, &power1b);
    renderer->visit();
    EXPECT_EQ(runSizes(), (std::vector<int>{1, 1, 1}));
}

// Runs are made the same way whatever order the frame was recorded in: recorded in drawing
// order (the renderer learns the runs while recording), inside a group, or with keys that go
// down (the drawing order is made when flattening). A draw of nothing is a draw: of the same
// state it joins the run, of other textures it splits it.
TEST_F(UiBatching, RunsAreTheSameWhateverTheRecordingOrder) {
    UiTexture2D* texA = makeTexture();
    UiTexture2D* texB = makeTexture();
    // One recorded instruction: a draw of `quads` quads, which may be 0, or a scissor change when
    // there is no texture.
    struct Step {
        UiTexture2D* tex;  // null: a scissor
        int quads;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Sizes are counted in instructions, not quads: draws of 1, 2 and 1 quads in one state
        // give a single run of 3.
        std::vector<int> runs;
    } cases[] = {
        {"one state", {{texA, 1}, {texA, 2}, {texA, 1}}, {3}},
        {"a state between", {{texA, 1}, {nullptr, 0}, {texA, 1}}, {1, 1, 1}},
        {"states in a row", {{nullptr, 0}, {nullptr, 0}, {texA, 1}, {texB, 1}, {texA, 1}}, {1, 1, 1, 1, 1}},
        {"an empty draw of the same texture", {{texA, 1}, {texA, 0}, {texA, 1}}, {3}},
        {"an empty draw of another texture", {{texA, 1}, {texB, 0}, {texA, 1}}, {1, 1, 1}},
        {"only empty draws", {{texA, 0}, {texA, 0}, {texB, 0}}, {2, 1}},
    };
    // A texture that no step uses, so the extra draw at key 200 cannot join the run of the last
    // step and always makes a run of its own.
    UiTexture2D* last = makeTexture();
    enum class Order { Recorded, InAGroup, KeysGoingDown };
    for (const Case& c : cases) {
        // Each list of steps is recorded in three ways and has to give the same runs. The steps
        // all have key 100, so they keep their recorded order among themselves.
        for (Order order : {Order::Recorded, Order::InAGroup, Order::KeysGoingDown}) {
            renderer->clean();
            // The group is opened before the steps and closed before visit(), so the pushes and
            // pops are balanced when the frame is flattened.
            if (order == Order::InAGroup) renderer->pushGroup(1);
            // Keys going down: a draw at a higher key first, which the steps then go below.
            if (order == Order::KeysGoingDown)
                renderer->drawQuads(last, gGUITextureMat, 1, identity, 1, quads(1), 200, nullptr);
            for (const Step& step : c.steps) {
                if (step.tex) {
                    // For an empty draw the helper is still asked for one quad, so the renderer
                    // gets a pointer to real vertices together with a count of 0.
                    renderer->drawQuads(step.tex, gGUITextureMat, 1, identity, step.quads, quads(step.quads > 0 ? step.quads : 1), 100,
                                        nullptr);
                } else {
                    renderer->setScissorRect(0, 0, 1, 1, 100);
                }
            }
            if (order == Order::InAGroup) renderer->popGroup();
            renderer->visit();
            std::vector<int> runs = runSizes();
            // Key 200 sorts after the steps' 100, so although this draw was recorded first, its
            // run is the last entry and can be taken off the end.
            if (order == Order::KeysGoingDown) runs.pop_back();  // the draw at the higher key, drawn last
            EXPECT_EQ(runs, c.runs) << c.what << " (order " << static_cast<int>(order) << ")";
            int drawn = 0, instructions = 0;
            for (const UIInstruction& i : renderer->getFlattened()) {
                ++instructions;
                drawn += i.vertexCount;
            }
            // The vertex total shows that no step was lost or doubled by the reordering: four per
            // quad, and four more for the extra draw.
            int expected = 0;
            for (const Step& step : c.steps) expected += step.quads * 4;
            if (order == Order::KeysGoingDown) expected += 4;
            EXPECT_EQ(drawn, expected) << c.what;
        }
    }
}

// A frame whose first run alone passes 65535 vertices leaves output 0 empty and puts that run
// into output 1, which logs the message and draws nothing.
TEST_F(UiBatching, AFirstRunTooLargeForAnOutputLeavesOutputZeroEmpty) {
    UiTexture2D* texA = makeTexture();
    UiTexture2D* texB = makeTexture();
    android::clearLog();
    // 17,500 quads are 70,000 vertices in one run. An output is split only between runs, so this
    // one cannot be made to fit.
    renderer->drawQuads(texA, gGUITextureMat, 1, identity, 17500, quads(17500), 0, nullptr);
    renderer->drawQuads(texB, gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->visit();
    const BatchOutputMap& outs = renderer->getBatchOutputs();
    // The large run does not fit after the nothing in output 0, so it opens output 1. The 4
    // vertices that follow do not fit behind 70,000 either and open output 2, which can be drawn.
    ASSERT_EQ(outs.size(), 3u);
    EXPECT_EQ(outs.at(0).runCount, 0);
    EXPECT_EQ(outs.at(0).mesh->GetVertexCount(), 0);
    EXPECT_EQ(outs.at(1).runCount, 1);
    EXPECT_EQ(outs.at(1).mesh->GetVertexCount(), 0);
    EXPECT_EQ(outs.at(2).runCount, 1);
    EXPECT_EQ(outs.at(2).mesh->GetVertexCount(), 4);
    EXPECT_TRUE(android::logContains("Canvas element contains more than 65535 vertices. This is not supported"));
    device.ClearCalls();
    renderer->renderOverlays();
    // Only output 2 reaches the device. Being its output's only draw, it starts at submesh 0 and
    // index 0 and has 6 indices.
    EXPECT_EQ(lines(GfxCallKind::DrawBuffers), (std::vector<std::string>{"DrawBuffers sub=0 first=0 count=6 flags=65536"}));
}

// The three draws share one state but not one transform. They can still be a single run because
// the vertices are transformed on the CPU while the mesh is filled.
TEST_F(UiBatching, MeshesHoldTransformedVerticesAndOffsetIndices) {
    UiTexture2D* tex = makeTexture();
    e2d::Mat4 moved;
    moved.SetTRS(rt::Vector3f(10, 20, 0), rt::Quaternionf::identity(), rt::Vector3f(2, 3, 1));
    renderer->drawQuads(tex, gGUITextureMat, 1, identity, 1, quads(1, 0, 0, e2d::Color4B(1, 2, 3, 4)), 0, nullptr);
    renderer->drawQuads(tex, gGUITextureMat, 1, moved, 1, quads(1), 0, nullptr);
    // The indices run backwards to show that they are kept in the given order and only shifted by
    // the vertices that come before them.
    const uint16_t tri[] = {2, 1, 0};
    const e2d::VertexQuad* extra = quads(1);
    renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, extra, 3, tri, 3, 0, nullptr);
    renderer->visit();

    const BatchOutput& out = renderer->getBatchOutputs().at(0);
    ASSERT_EQ(out.runCount, 1);
    const rt::Mesh& mesh = *out.mesh;
    EXPECT_EQ(mesh.GetName(), "BatchedMesh");
    EXPECT_EQ(mesh.GetHideFlags(), 13);
    // Two quads of 4 vertices and 3 loose ones make 11; their indices are 6 + 6 + 3 = 15.
    ASSERT_EQ(mesh.GetVertexCount(), 11);
    const rt::MeshVertex* v = mesh.GetVertexData();
    EXPECT_EQ(v[0].position, rt::Vector3f(0, 1, 0));  // top left, untransformed
    EXPECT_EQ(v[0].color, rt::ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(v[4].position, rt::Vector3f(10, 23, 0));  // top left of the moved quad: (0, 1) scaled and moved
    EXPECT_EQ(v[7].position, rt::Vector3f(12, 20, 0));  // its bottom right
    EXPECT_EQ(v[7].uv, rt::Vector2f(1, 1));
    ASSERT_EQ(mesh.GetIndexCount(), 15);
    const std::vector<uint16_t> indices(mesh.GetIndexData(), mesh.GetIndexData() + 15);
    // Each quad becomes the triangles 0 1 2 and 3 2 1, shifted by its first vertex. The last draw
    // begins at vertex 8, so its 2, 1, 0 become 10, 9, 8.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 10, 9, 8}));
    // The bounds enclose the transformed points: x from 0 to 12 and y from 0 to 23, so centre and
    // half size are both (6, 11.5).
    EXPECT_EQ(mesh.GetBounds().center, rt::Vector3f(6, 11.5f, 0));
    EXPECT_EQ(mesh.GetBounds().extent, rt::Vector3f(6, 11.5f, 0));
}

TEST_F(UiBatching, FramesAbove65535VerticesSplitAtRunsOrLogAndDrawNothing) {
    UiTexture2D* texA = makeTexture();
    UiTexture2D* texB = makeTexture();
    // 40,000 + 30,000 vertices in two runs: two outputs.
    renderer->drawQuads(texA, gGUITextureMat, 1, identity, 10000, quads(10000), 0, nullptr);
    // 40,000 + 30,000 = 70,000 is over the limit of 65,535, but each run fits by itself, so the
    // split falls between them and nothing is logged.
    renderer->drawQuads(texB, gGUITextureMat, 1, identity, 7500, quads(7500), 0, nullptr);
    renderer->visit();
    // A reference to the renderer's own map, not a copy: the checks after the second visit() read
    // the new frame through it.
    const BatchOutputMap& outs = renderer->getBatchOutputs();
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs.at(0).mesh->GetVertexCount(), 40000);
    EXPECT_EQ(outs.at(1).mesh->GetVertexCount(), 30000);
    EXPECT_FALSE(android::logContains("Canvas element"));
    renderer->renderOverlays();
    // Each output has one draw, which is the first of its output, so both flags words are 65536.
    EXPECT_EQ(drawFlagsWords(), (std::vector<unsigned>{65536, 65536}));

    // One run of 70,000 vertices cannot be drawn: the log line, an empty mesh, no draw, but
    // the state changes of that output are still made.
    renderer->clean();
    renderer->setScissorRect(1, 2, 3, 4, 0);
    renderer->drawQuads(texA, gGUITextureMat, 1, identity, 17500, quads(17500), 0, nullptr);
    renderer->setScissorRect(5, 6, 7, 8, 0);
    renderer->visit();
    EXPECT_TRUE(android::logContains("Canvas element contains more than 65535 vertices. This is not supported"));
    // The draw run overflows what came before it, so it and each run after it start outputs
    // of their own: the scissor, the draw run (left empty), the scissor.
    ASSERT_EQ(outs.size(), 3u);
    EXPECT_EQ(outs.at(0).runCount, 1);
    EXPECT_EQ(outs.at(1).runCount, 1);
    // The output keeps its run entry, but its mesh gets neither vertices nor submeshes, so drawing
    // has nothing to submit for it.
    EXPECT_EQ(outs.at(1).mesh->GetVertexCount(), 0);
    EXPECT_EQ(outs.at(1).mesh->GetSubMeshCount(), 0);
    EXPECT_EQ(outs.at(2).runCount, 1);
    // Calls from the first half of the test are still recorded, and one of them is a draw, so they
    // are dropped before the count below.
    device.ClearCalls();
    renderer->renderOverlays();
    EXPECT_EQ(device.CountOf(GfxCallKind::DrawBuffers), 0);
    EXPECT_EQ(lines(GfxCallKind::SetScissorRect),
              (std::vector<std::string>{"SetScissorRect 1,2,3,4", "SetScissorRect 5,6,7,8"}));
}

// The words seen are 65536 for the first draw of an output, 1 for those in the middle and 65537
// for the last. A lone draw gets 65536, so being the first outweighs being the last.
TEST_F(UiBatching, FlagsWordMarksTheFirstAndLastDrawOfEachOutput) {
    std::vector<UiTexture2D*> tex;
    for (int i = 0; i < 4; ++i) tex.push_back(makeTexture());
    struct Case {
        int draws;
        bool stateAtEnd;
        std::vector<unsigned> flags;
    } cases[] = {
        {1, false, {65536}},
        {2, false, {65536, 65537}},
        {3, false, {65536, 1, 65537}},
        {4, true, {65536, 1, 1, 65537}},  // a state run after the last draw run changes nothing
    };
    for (const Case& c : cases) {
        renderer->clean();
        // A texture of its own for each draw keeps them from batching, so the number of draws is
        // also the number of runs.
        for (int i = 0; i < c.draws; ++i) renderer->drawQuads(tex[i], gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);
        if (c.stateAtEnd) renderer->setScissorRect(0, 0, 1, 1, 0);
        renderer->visit();
        device.ClearCalls();
        renderer->renderOverlays();
        EXPECT_EQ(drawFlagsWords(), c.flags) << c.draws;
    }
    // Each output counts its own draws.
    renderer->clean();
    // Two runs of 40,000 vertices do not fit together, so the second opens output 1. The single
    // quad then joins it, for 40,004 vertices in two runs.
    renderer->drawQuads(tex[0], gGUITextureMat, 1, identity, 10000, quads(10000), 0, nullptr);
    renderer->drawQuads(tex[1], gGUITextureMat, 1, identity, 10000, quads(10000), 0, nullptr);
    renderer->drawQuads(tex[2], gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->visit();
    device.ClearCalls();
    renderer->renderOverlays();
    EXPECT_EQ(drawFlagsWords(), (std::vector<unsigned>{65536, 65536, 65537}));
    // Submesh and first index start again in each output. The last draw is submesh 1 of its output
    // and begins after the 10,000 * 6 = 60,000 indices of the run before it.
    EXPECT_EQ(lines(GfxCallKind::DrawBuffers),
              (std::vector<std::string>{"DrawBuffers sub=0 first=0 count=60000 flags=65536",
                                        "DrawBuffers sub=0 first=0 count=60000 flags=65536",
                                        "DrawBuffers sub=1 first=60000 count=6 flags=65537"}));
}

// The draw list is chosen so that material, blend code and depth flag change at different places.
// The recorded calls then show which change caused which state call.
TEST_F(UiBatching, DrawingStartsFromTheOverlayStateAndSetsOnlyWhatChanges) {
    std::vector<UiTexture2D*> tex;
    for (int i = 0; i < 7; ++i) tex.push_back(makeTexture());
    // Each draw has its own texture, so each is a run.
    const struct { rt::Material* mat; int flags; } draws[] = {
        {gGUITextureMat, 1}, {gGUITextureMat, 1}, {gGUITextMat, 1}, {gGUITextMat, 2},
        {gGUITextMat, 0},    {gGUITextMat, 3},    {gGUITextMat, 0x10001},
    };
    for (size_t i = 0; i < 7; ++i) renderer->drawQuads(tex[i], draws[i].mat, draws[i].flags, identity, 1, quads(1), 0, nullptr);
    renderer->visit();
    renderer->renderOverlays();

    const std::vector<std::string> all = device.Lines();
    // The first five calls set up the overlay's own state before any run is drawn. The order
    // counts, as later changes are filtered against this state.
    const std::vector<std::string> head(all.begin(), all.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::string>{"SetWorldMatrix identity", "SetRasterState cull=Off bias=0",
                                              "SetDepthState write=0 Always", "SetShaderPass Internal-GUITexture pass=0",
                                              "SetOverlayDrawing 1"}));
    EXPECT_EQ(all.back(), "SetOverlayDrawing 0");
    // Seven draws need only two passes besides the one set up at the start, as the material
    // changes just once between them.
    EXPECT_EQ(lines(GfxCallKind::SetShaderPass),
              (std::vector<std::string>{"SetShaderPass Internal-GUITexture pass=0", "SetShaderPass GUI/Texture pass=0",
                                        "SetShaderPass GUI/Text pass=0"}));
    // The states are compared by address, which shows that the shared global objects are used and
    // not equal copies of them.
    std::vector<const void*> blends;
    for (const rt::GfxCall& c : device.CallsOf(GfxCallKind::SetBlendState)) blends.push_back(c.object);
    // Codes 1, 1, 1, 2, 0, 3, 1: set on each change of code; 0 and 3 are both additive.
    EXPECT_EQ(blends, (std::vector<const void*>{gBlendALPHA_NON_PREMULTIPLIED, gBlendALPHA_PREMULTIPLIED, gBlendADDITIVE,
                                                gBlendADDITIVE, gBlendALPHA_NON_PREMULTIPLIED}));
    // The depth state set up at the start serves the first six draws; only the last one has
    // 0x10000 in its flags and switches writing on.
    EXPECT_EQ(lines(GfxCallKind::SetDepthState),
              (std::vector<std::string>{"SetDepthState write=0 Always", "SetDepthState write=1 LessEqual"}));
    EXPECT_EQ(device.CallsOf(GfxCallKind::SetDepthState)[1].object, gWriteZOn);
    for (const rt::GfxCall& c : device.CallsOf(GfxCallKind::SetBlendState)) EXPECT_EQ(c.value, 0.0f);
    // The filtering leaves out repeated states, not draws: with seven textures there are still
    // seven calls.
    EXPECT_EQ(device.CountOf(GfxCallKind::DrawBuffers), 7);
}

TEST_F(UiBatching, RunsDrawWithTheirOwnBlockOrAPooledTextureBlock) {
    UiTexture2D* plain = makeTexture();
    UiTexture2D* withAlpha = makeTexture();
    UiTexture2D* alpha = makeTexture();
    alpha->retain();
    withAlpha->setAlphaTexture(alpha);
    rt::MaterialPropertyBlock own;
    // The renderer keeps the address of a block given to it and hands that address to the device,
    // as the check of the applied blocks shows, so it has to live until renderOverlays() has run.
    own.AddFloat(rt::PropertyToID("_AddPower"), 4);
    renderer->drawQuads(plain, gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->drawQuads(withAlpha, gGUITextureAlphaTexMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->drawQuads(plain, gUiPSAddtive, 3, identity, 1, quads(1), 0, &own);
    renderer->drawDynVBO(nullptr, gGUITextureMat, 1, identity, quads(1), 3, nullptr, 0, 0, nullptr);
    renderer->visit();

    const BatchOutput& out = renderer->getBatchOutputs().at(0);
    ASSERT_EQ(out.runCount, 4);
    const int mainTex = rt::PropertyToID("_MainTex"), alphaTex = rt::PropertyToID("_AlphaTex");
    // blocks has an entry for each run at the same index. It is set only where the renderer had to
    // supply a block for the textures, and null where the run brought its own or has no texture.
    ASSERT_NE(out.blocks[0], nullptr);
    EXPECT_EQ(out.blocks[0]->FindTexture(mainTex)->texture, plain->getRuntimeTexture()->GetTextureID());
    EXPECT_EQ(out.blocks[0]->FindTexture(alphaTex), nullptr);
    ASSERT_NE(out.blocks[1], nullptr);
    EXPECT_EQ(out.blocks[1]->FindTexture(alphaTex)->texture, alpha->getRuntimeTexture()->GetTextureID());
    EXPECT_EQ(out.blocks[2], nullptr);  // has its own
    EXPECT_EQ(out.blocks[3], nullptr);  // no texture

    renderer->renderOverlays();
    std::vector<const void*> applied;
    for (const rt::GfxCall& c : device.CallsOf(GfxCallKind::SetMaterialPropertyBlock)) applied.push_back(c.object);
    // Four runs but three blocks: the run without a texture or a block of its own applies none.
    EXPECT_EQ(applied, (std::vector<const void*>{out.blocks[0], out.blocks[1], &own}));

    // The pooled blocks are used again next frame, cleared of what they held.
    rt::MaterialPropertyBlock* first = out.blocks[0];
    // Both pointers are saved before clean(), because the next frame fills the same output
    // structures again.
    rt::MaterialPropertyBlock* second = out.blocks[1];
    renderer->clean();
    renderer->drawQuads(plain, gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->drawQuads(plain, gGUITextMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->visit();
    const BatchOutput& again = renderer->getBatchOutputs().at(0);
    // Which pooled block goes to which run is left open; the test asks only that both come from
    // the two used before.
    EXPECT_TRUE((again.blocks[0] == first || again.blocks[0] == second));
    EXPECT_TRUE((again.blocks[1] == first || again.blocks[1] == second));
    // One of these blocks held an alpha texture in the last frame. Were it not cleared, that
    // texture would be applied to a run that has none.
    EXPECT_EQ(again.blocks[0]->FindTexture(alphaTex), nullptr);
    EXPECT_EQ(again.blocks[1]->FindTexture(alphaTex), nullptr);
}

TEST_F(UiBatching, DrawsWithIndicesOutsideTheirVerticesAreDropped) {
    UiTexture2D* tex = makeTexture();
    const uint16_t good[] = {0, 1, 2};
    // With 4 vertices the valid indices are 0 to 3, so 4 is the first one out of range.
    const uint16_t bad[] = {0, 1, 4};
    renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, quads(1), 4, bad, 3, 0, nullptr);
    renderer->drawDynVBO(tex, gGUITextureMat, 1, identity, quads(1), 3, good, 3, 1, nullptr);
    renderer->visit();
    EXPECT_TRUE(android::logContains("a draw of 4 vertices uses index 4; the draw is dropped"));
    // Only the second draw, recorded with key 1, is in the frame. The dropped one adds no vertices
    // either, so the mesh holds just 3.
    ASSERT_EQ(renderer->getFlattened().size(), 1u);
    EXPECT_EQ(renderer->getFlattened()[0].sortKey, 1);
    EXPECT_EQ(renderer->getBatchOutputs().at(0).mesh->GetVertexCount(), 3);
}

TEST_F(UiBatching, NothingIsDrawnBetweenCleanAndVisit) {
    UiTexture2D* tex = makeTexture();
    renderer->drawQuads(tex, gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->visit();
    // Cleaning must also forget the batches that visit() made; otherwise renderOverlays() would
    // draw the last frame again.
    renderer->clean();
    device.ClearCalls();
    renderer->renderOverlays();
    EXPECT_EQ(device.CountOf(GfxCallKind::DrawBuffers), 0);
}

TEST_F(UiBatching, DrawsRecordedAfterVisitWaitForTheNextFrameAndLeaveThisOneIntact) {
    UiTexture2D* texA = makeTexture();
    UiTexture2D* texB = makeTexture();
    // One quad and two quads with different textures make two runs whose sizes can be told apart
    // in the calls checked below.
    renderer->drawQuads(texA, gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->drawQuads(texB, gGUITextureMat, 1, identity, 2, quads(2), 0, nullptr);
    renderer->visit();
    // Enough records to move the instruction store.
    for (int i = 0; i < 5000; ++i) renderer->drawQuads(texA, gGUITextureMat, 1, identity, 1, quads(1), 0, nullptr);
    renderer->renderOverlays();
    // The same two draws as at visit(): 6 indices, then 12 starting at index 6. None of the 5,000
    // later records shows up, although they went into the same renderer.
    EXPECT_EQ(lines(GfxCallKind::DrawBuffers),
              (std::vector<std::string>{"DrawBuffers sub=0 first=0 count=6 flags=65536",
                                        "DrawBuffers sub=1 first=6 count=12 flags=65537"}));
    EXPECT_EQ(renderer->getFlattened().size(), 2u);
    // Two quads are 8 vertices, so the flattened entry still reads correctly after all the later
    // recording.
    EXPECT_EQ(renderer->getFlattened()[1].vertexCount, 8);
}
