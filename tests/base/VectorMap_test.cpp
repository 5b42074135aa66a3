/*
 * Tests a map kept as sorted pairs: inserting by index, searching, erasing, custom orders and
 * string pairs, each on small hand-made cases. The last test runs random operations on the map and
 * on std::map side by side and compares them during the run and at the end.
 */
#include "base/VectorMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "base/ZorvStackStringT.h"

namespace {

TEST(VectorMap, IndexInsertsOnceAtTheSortedPlace) {
    VectorMap<int, int> m;
    // The keys arrive out of order, so 10 has to go in front of 30 and 20 between them.
    for (int k : {30, 10, 20}) m[k] = k * 2;
    EXPECT_EQ(m.size(), 3u);

    // Indexing alone inserts the key, even though nothing is assigned.
    m[15];
    ASSERT_EQ(m.size(), 4u);
    std::vector<int> keys;
    for (const auto& kv : m) keys.push_back(kv.first);
    EXPECT_EQ(keys, (std::vector<int>{10, 15, 20, 30}));
    EXPECT_EQ(m.find(15)->second, 0);  // a default value

    m[15] = 7;
    // Indexing an existing key must neither add a pair nor reset its value to 0.
    m[15];
    EXPECT_EQ(m.size(), 4u);
    EXPECT_EQ(m[15], 7);
}

TEST(VectorMap, LowerBoundAndFind) {
    VectorMap<uint32_t, const char*> m;
    m[10] = "ten";
    m[20] = "twenty";
    m[30] = "thirty";
    // Key 25 tells the two searches apart: lower_bound gives the next key, 30, while find must
    // report nothing.
    struct Case {
        uint32_t key;
        int lowerBoundKey;  // -1: end
        bool found;
    } cases[] = {{5, 10, false}, {10, 10, true}, {25, 30, false}, {30, 30, true}, {35, -1, false}};
    for (const Case& c : cases) {
        auto lb = m.lower_bound(c.key);
        if (c.lowerBoundKey < 0)
            EXPECT_EQ(lb, m.end()) << c.key;
        else
            EXPECT_EQ(lb->first, static_cast<uint32_t>(c.lowerBoundKey)) << c.key;
        EXPECT_EQ(m.find(c.key) != m.end(), c.found) << c.key;
    }
    const VectorMap<uint32_t, const char*>& cm = m;
    EXPECT_STREQ(cm.find(20)->second, "twenty");
    VectorMap<int, int> empty;
    EXPECT_EQ(empty.find(1), empty.end());
    EXPECT_EQ(empty.lower_bound(1), empty.end());
}

TEST(VectorMap, EraseAndClear) {
    VectorMap<int, int> m;
    for (int k = 0; k < 5; ++k) m[k] = k;
    // Erasing returns the place of the pair that followed, so a caller can carry on from there.
    auto next = m.erase(m.find(2));
    EXPECT_EQ(next->first, 3);
    EXPECT_EQ(m.size(), 4u);
    EXPECT_EQ(m.find(2), m.end());
    m.clear();
    EXPECT_TRUE(m.empty());
}

TEST(VectorMap, CustomOrderAndStringKeys) {
    VectorMap<int, int, std::greater<int>> desc;
    for (int k : {1, 3, 2}) desc[k] = k;
    EXPECT_EQ(desc.begin()->first, 3);
    // The search has to use the map's own order; halving a descending sequence with the ascending
    // one would go the wrong way.
    EXPECT_EQ(desc.find(2)->second, 2);

    // Names as keys and values: inserting in front shifts pairs whose strings sit on the heap.
    VectorMap<ZorvStackStringT<char, 64>, ZorvStackStringT<char, 64>> names;
    const std::string longText(100, 'L');
    // Each value is longer than 100 characters and so on the heap, while the keys stay inline;
    // shifting must handle both kinds. "Beta" comes first because 'B' is 0x42 and 'a' is 0x61.
    for (const char* k : {"zeta", "eta", "alpha", "Beta"}) names[k] = (std::string(k) + longText).c_str();
    std::vector<std::string> order;
    for (const auto& kv : names) {
        order.push_back(kv.first.c_str());
        EXPECT_EQ(std::string(kv.second.c_str()), kv.first.c_str() + longText);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Beta", "alpha", "eta", "zeta"}));
}

// With 301 possible keys and 5000 operations, keys repeat often, so overwriting, erasing and
// failed searches all get exercised.
TEST(VectorMap, AgreesWithStdMap) {
    VectorMap<uint64_t, int> m;
    std::map<uint64_t, int> ref;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> key(0, 300), op(0, 2);
    for (int i = 0; i < 5000; ++i) {
        uint64_t k = static_cast<uint64_t>(key(rng));
        switch (op(rng)) {
            case 0:
                // Storing the step number makes each write distinct, so the final pass would
                // notice a lost overwrite.
                m[k] = i;
                ref[k] = i;
                break;
            case 1: {
                auto it = m.find(k);
                // Both maps must agree that the key is there before either erases it, or they
                // would drift apart.
                ASSERT_EQ(it == m.end(), ref.count(k) == 0) << k;
                if (it != m.end()) {
                    m.erase(it);
                    ref.erase(k);
                }
                break;
            }
            default: {
                auto lb = m.lower_bound(k);
                auto rlb = ref.lower_bound(k);
                ASSERT_EQ(lb == m.end(), rlb == ref.end());
                if (lb != m.end()) {
                    ASSERT_EQ(lb->first, rlb->first);
                }
            }
        }
    }
    // Equal sizes must be established first, since the loop below advances the reference iterator
    // without testing for its end.
    ASSERT_EQ(m.size(), ref.size());
    auto r = ref.begin();
    for (const auto& kv : m) {
        EXPECT_EQ(kv.first, r->first);
        EXPECT_EQ(kv.second, r->second);
        ++r;
    }
}

}  // namespace
