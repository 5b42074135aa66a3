// The texture atlas's quad bookkeeping against a plain vector that the test edits the same
// way, its growth on append, and its refusals.
#include "platform/engine2d/textures/TextureAtlas.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/android/AndroidLog.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace {

using e2d::TextureAtlas;
using e2d::VertexQuad;

// A quad told apart by the x of its first vertex.
VertexQuad quad(float id) {
    // Sets no more than the x of tl, the one value that idsOf() reads back.
    VertexQuad q;
    q.tl.position.x = id;
    return q;
}

// Reads the ids in storage order and stops at the used quads, so spare capacity does not show up
// in a comparison.
std::vector<float> idsOf(const TextureAtlas& atlas) {
    std::vector<float> ids;
    for (int i = 0; i < atlas.getTotalQuads(); ++i) ids.push_back(atlas.getQuads()[i].tl.position.x);
    return ids;
}

class TextureAtlasTest : public ::testing::Test {
protected:
    // Each test gets a new texture and an empty atlas with room for eight quads, which is the
    // limit that the refusals below run into.
    void SetUp() override {
        android::setLogEcho(false);
        texture = new UiTexture2D();
        atlas = new TextureAtlas();
        ASSERT_TRUE(atlas->initWithTexture(texture, 8));
    }
    void TearDown() override {
        // Drops the atlas together with its hold on the texture, and then the test's own hold.
        atlas->release();
        texture->release();
    }
    UiTexture2D* texture = nullptr;
    TextureAtlas* atlas = nullptr;
};

TEST_F(TextureAtlasTest, HoldsItsTexture) {
    // One reference comes from the test's new and the other from the atlas, which keeps its
    // texture alive.
    EXPECT_EQ(2u, texture->getReferenceCount());
    EXPECT_EQ(texture, atlas->getTexture());
    EXPECT_EQ(8, atlas->getCapacity());
    EXPECT_EQ(0, atlas->getTotalQuads());
    EXPECT_EQ("<TextureAtlas | totalQuads = 0>", atlas->getDescription());
}

// The same edits are made to a plain vector. The ids start as 0 1 2 3 4 and become 11 1 10 2 3 4
// after the insert and the update.
TEST_F(TextureAtlasTest, EditsMatchAPlainVector) {
    std::vector<float> expected;
    for (int i = 0; i < 5; ++i) {
        // Inserting at an index equal to the number of quads is allowed and adds at the end.
        ASSERT_TRUE(atlas->insertQuad(quad(static_cast<float>(i)), i));
        expected.push_back(static_cast<float>(i));
    }
    // insert in the middle, update, move one, move a run back and forth, remove some
    ASSERT_TRUE(atlas->insertQuad(quad(10), 2));
    expected.insert(expected.begin() + 2, 10);
    ASSERT_TRUE(atlas->updateQuad(quad(11), 0));
    expected[0] = 11;
    // The target index counts after the quad has been taken out, as the erase and insert below
    // show. The order is now 11 10 2 3 1 4.
    ASSERT_TRUE(atlas->insertQuadFromIndex(1, 4));
    {
        float v = expected[1];
        expected.erase(expected.begin() + 1);
        expected.insert(expected.begin() + 4, v);
    }
    EXPECT_EQ(expected, idsOf(*atlas));
    // Takes the run 3 1 to the front, which gives 3 1 11 10 2 4.
    ASSERT_TRUE(atlas->moveQuadsFromIndex(3, 2, 0));
    {
        std::vector<float> run(expected.begin() + 3, expected.begin() + 5);
        expected.erase(expected.begin() + 3, expected.begin() + 5);
        expected.insert(expected.begin(), run.begin(), run.end());
    }
    EXPECT_EQ(expected, idsOf(*atlas));
    // Sends the same run back. Index 4 again counts without the run, so it lands at the very end:
    // 11 10 2 4 3 1.
    ASSERT_TRUE(atlas->moveQuadsFromIndex(0, 2, 4));
    {
        std::vector<float> run(expected.begin(), expected.begin() + 2);
        expected.erase(expected.begin(), expected.begin() + 2);
        expected.insert(expected.begin() + 4, run.begin(), run.end());
    }
    EXPECT_EQ(expected, idsOf(*atlas));
    // Removes 10 and 2, and the next call removes 11, so 4 3 1 remain.
    ASSERT_TRUE(atlas->removeQuadsAtIndex(1, 2));
    expected.erase(expected.begin() + 1, expected.begin() + 3);
    ASSERT_TRUE(atlas->removeQuadAtIndex(0));
    expected.erase(expected.begin());
    EXPECT_EQ(expected, idsOf(*atlas));
    EXPECT_TRUE(atlas->isDirty());
}

TEST_F(TextureAtlasTest, IndicesOutsideTheQuadsAreRefused) {
    atlas->insertQuad(quad(1), 0);
    atlas->insertQuad(quad(2), 1);
    android::clearLog();
    EXPECT_FALSE(atlas->insertQuad(quad(3), 5));
    // A range has to fit as a whole: index 1 exists, but two quads from there would reach past the
    // second and last one.
    EXPECT_FALSE(atlas->removeQuadsAtIndex(1, 2));
    EXPECT_FALSE(atlas->removeQuadAtIndex(-1));
    EXPECT_FALSE(atlas->updateQuad(quad(0), 8));
    EXPECT_FALSE(atlas->insertQuadFromIndex(0, 2));
    EXPECT_FALSE(atlas->moveQuadsFromIndex(1, 2, 0));
    // Moving both quads to index 7 would need nine places, one more than the capacity.
    EXPECT_FALSE(atlas->moveQuadsFromIndex(0, 7));
    EXPECT_FALSE(atlas->resizeCapacity(1));
    EXPECT_FALSE(atlas->fillWithEmptyQuadsFromIndex(6, 3));
    // Nine calls were refused and each is expected to log. The check allows more lines than that.
    EXPECT_GE(android::logCount(), 9u);
    EXPECT_EQ((std::vector<float>{1, 2}), idsOf(*atlas));
    std::vector<VertexQuad> many(9, quad(7));
    EXPECT_FALSE(atlas->insertQuads(many.data(), 0, 9));  // past the capacity
    EXPECT_EQ(2, atlas->getTotalQuads());
}

TEST_F(TextureAtlasTest, AppendDoublesTheCapacity) {
    TextureAtlas* empty = TextureAtlas::createWithTexture(texture, 0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty->getCapacity());
    // Cleared so that the dirty flag seen below must come from the append.
    empty->setDirty(false);
    empty->appendQuads(quad(0));
    // Doubling zero would stay at zero, so the first growth goes to 16. The 17th quad then makes
    // it 32.
    EXPECT_EQ(16, empty->getCapacity());
    EXPECT_TRUE(empty->isDirty());
    for (int i = 1; i < 17; ++i) empty->appendQuads(quad(static_cast<float>(i)));
    EXPECT_EQ(32, empty->getCapacity());
    EXPECT_EQ(17, empty->getTotalQuads());
    // Appending one of its own quads while growing copies the right one.
    for (int i = 17; i < 32; ++i) empty->appendQuads(quad(static_cast<float>(i)));
    // The atlas is full with 32 quads, so this append has to grow the array while its argument
    // still refers into it. The quad must be copied before the old storage goes away.
    empty->appendQuads(empty->getQuads()[3]);
    EXPECT_EQ(64, empty->getCapacity());
    std::vector<float> ids = idsOf(*empty);
    ASSERT_EQ(33u, ids.size());
    for (int i = 0; i < 32; ++i) EXPECT_EQ(static_cast<float>(i), ids[i]);
    EXPECT_EQ(3.0f, ids[32]);
    // Shrinking is accepted as long as the 33 quads still fit.
    EXPECT_TRUE(empty->resizeCapacity(40));
    EXPECT_EQ(40, empty->getCapacity());
    EXPECT_EQ(33, empty->getTotalQuads());
    // The atlas came from createWithTexture() and is not released by hand, so the pool lets it go
    // here, after its last use.
    e2d::AutoreleasePool::getInstance()->clear();
}

}  // namespace
