// The system's thirteen classes in the runtime's class registration: their place in the
// built-in list (entries 76 to 88, no id 309), the registrar's duplicate rule, and what the
// registry then knows of each class (name, base, producer, defaults).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/behaviour/Behaviour.h"
#include "platform/runtime/classes/ClassCallbacks.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/scene/GameObject.h"
#include "runtime_ext/RuntimeExtensions.h"

namespace {

// Installed before anything asks the registry, as the library's load does.
const bool s_installedFirst = [] {
    // Asked before installing, because the system's classes must be on the list by the time the
    // registry is first built. The first test asserts this result, so an early lookup elsewhere
    // shows up as a clear failure.
    const bool built = rt::AreBuiltinClassesRegistered();
    installRuntimeExtensions();
    return !built;
}();

struct SystemClass {
    int id;
    const char* name;
};
// The order matters: the list test matches entry k of this table with record 75 + k. The ids go up
// but are not contiguous, so the position can't be worked out from the id.
const SystemClass kSystemClasses[] = {
    {300, "TerrainBehaviour"}, {301, "FastBloomInner"},   {302, "ActionBehaviour"}, {303, "HDRBloomInner"},
    {304, "PostEffectInner"},  {305, "LuaBehaviour"},     {306, "ScreenFilterBase"}, {307, "BloomTonemap"},
    {308, "PostProcessing"},   {310, "PostFX"},           {311, "PostFX2"},          {400, "GPointLight"},
    {401, "CSpringBone"},
};

std::vector<std::string> s_log;
// Stands in for the console printer and keeps the formatted text without its first argument. A
// message longer than 511 characters is cut, as the buffer also holds the terminating zero.
void keep(int, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    s_log.push_back(text);
}

TEST(SystemClasses, TheBuiltInListHasTheSystemsThirteenAt76To88) {
    ASSERT_TRUE(s_installedFirst);
    ASSERT_NE(nullptr, rt::FindClassInfo(0));  // builds the registry
    const std::vector<rt::ClassCallbackRecord>& records = rt::GetClassCallbackRecords();
    // 75 of the runtime's own, 13 of the system's and the 3 checked after them make 91, so every
    // fixed index below stays inside the vector.
    ASSERT_GE(records.size(), 91u);
    // Entries 1-75: the runtime's own, each id once, none of the system's range.
    std::set<int> seen;
    for (size_t i = 0; i < 75; ++i) {
        EXPECT_LT(records[i].classID, 300) << "entry " << i + 1;
        // insert reports false in second when the id is already there, so this line finds
        // duplicates while it fills the set used below.
        EXPECT_TRUE(seen.insert(records[i].classID).second) << "entry " << i + 1;
    }
    EXPECT_EQ(0, records[0].classID);
    for (int id : {1, 2, 4, 8, 20, 21, 23, 25, 28, 33, 84, 108, 111, 137})
        EXPECT_EQ(1u, seen.count(id)) << "class " << id << " among the runtime's";
    for (size_t k = 0; k < 13; ++k) {
        // Indices count from 0 and entries from 1: k = 0 is index 75, entry 76, and k = 12 is
        // index 87, entry 88.
        EXPECT_EQ(kSystemClasses[k].id, records[75 + k].classID) << "entry " << 76 + k;
        EXPECT_NE(nullptr, records[75 + k].registerClass);
        EXPECT_EQ(nullptr, records[75 + k].initClass);
        EXPECT_EQ(nullptr, records[75 + k].postInitClass);
        EXPECT_EQ(nullptr, records[75 + k].cleanupClass);
    }
    EXPECT_EQ(212, records[88].classID);
    EXPECT_EQ(213, records[89].classID);
    EXPECT_EQ(171, records[90].classID);
    for (const rt::ClassCallbackRecord& r : records) EXPECT_NE(309, r.classID);
    EXPECT_EQ(nullptr, rt::FindClassInfo(309));
    // The modules' classes come after the list.
    EXPECT_TRUE(rt::IsDerivedFromClassID(136, 2));
}

TEST(SystemClasses, EachIsAConcreteBehaviourMadeByItsProducer) {
    for (const SystemClass& c : kSystemClasses) {
        SCOPED_TRACE(c.name);
        const rt::ClassInfo* info = rt::FindClassInfo(c.id);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(c.name, info->name);
        EXPECT_EQ(8, info->baseClassID);
        EXPECT_FALSE(info->isAbstract);
        EXPECT_GE(info->size, static_cast<int>(sizeof(rt::Behaviour)));
        EXPECT_EQ(c.id, rt::StringToClassID(c.name));
        EXPECT_EQ(c.name, rt::ClassIDToString(c.id));
        EXPECT_TRUE(rt::IsDerivedFromClassID(c.id, 8));
        EXPECT_TRUE(rt::IsDerivedFromClassID(c.id, 2));
        EXPECT_FALSE(rt::IsDerivedFromClassID(c.id, 20));

        // Made straight from the registry, without a game object, to show the state a producer
        // leaves: enabled, but in no manager and attached to nothing.
        rt::Object* made = rt::ProduceObject(c.id, rt::MemLabelId{7}, rt::kCreateObjectDefault);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(made) % 16);
        EXPECT_EQ(c.id, made->GetClassID());
        EXPECT_EQ(c.id, made->GetClassIDVirtualInternal());
        rt::Behaviour* b = dynamic_cast<rt::Behaviour*>(made);
        ASSERT_NE(nullptr, b);
        EXPECT_TRUE(b->GetEnabled());
        EXPECT_FALSE(b->IsAddedToManager());
        EXPECT_EQ(nullptr, b->GetGameObject());
        // No game object owns this one, so the test deletes it itself. The component added below
        // belongs to its holder and goes with it.
        delete made;

        // A script adds it by its name.
        rt::GameObject* go = rt::GameObject::Create("holder");
        rt::Component* added = go->AddComponent(c.name);
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(c.id, added->GetClassID());
        EXPECT_EQ(added, go->QueryComponentByClassID(c.id));
        rt::GameObject::Destroy(go);
    }
}

// The test compares only its address, to tell the new record from the old one.
void replacement() {}

TEST(SystemClasses, ASecondRegistrationOfAnIdIsLoggedAndWins) {
    ASSERT_NE(nullptr, rt::FindClassInfo(0));
    const size_t count = rt::GetClassCallbackRecords().size();
    s_log.clear();
    // The printer is in place just for the one call, so the count of a single message can't be
    // upset by other logging.
    rt::SetConsolePrinter(keep);
    rt::RegisterClassCallbacks(305, replacement, nullptr, nullptr, nullptr);
    rt::SetConsolePrinter(nullptr);
    ASSERT_EQ(1u, s_log.size());
    EXPECT_EQ("ClassID: 305 is already registered. ClassID's have to be unique", s_log[0]);
    const std::vector<rt::ClassCallbackRecord>& records = rt::GetClassCallbackRecords();
    // The second registration overwrites the record where it stands: no entry is added, and 305
    // keeps index 80, which is 75 plus its position 5 in the table. The new record stays for the
    // rest of the process; the list test still holds then, since it only asks that registerClass
    // is not null.
    EXPECT_EQ(count, records.size());
    EXPECT_EQ(305, records[80].classID);
    EXPECT_EQ(&replacement, records[80].registerClass);
}

}  // namespace
