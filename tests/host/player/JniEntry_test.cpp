// The load hook's native tables as the VM captured them, against the names and signatures
// the Java classes declare, in registration order; the unload; and a Java side without a class.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/player/JniEntry.h"
#include "platform/android/java/PlayerObjectFake.h"
#include "platform/runtime/player/PlayerJava.h"
#include "platform/runtime/player/PlayerShell.h"
#include "support/JavaWorldFixture.h"

namespace {

using javaside::PlayerObjectFake;
typedef PlayerObjectFake::NativeDecl Native;

// The tables the Java classes declare (the Java side's stand-in holds them), independently
// of the library's own table.
const std::vector<Native>& kPlayer = PlayerObjectFake::playerNatives();
const std::vector<Native>& kReflectionHelper = PlayerObjectFake::reflectionHelperNatives();

class JniEntryTest : public jnitest::JavaWorldTest {
protected:
    void TearDown() override {
        rt::SetJavaVM(nullptr);
        rt::SetRuntimeLibraryLoaded(false);
        jnitest::JavaWorldTest::TearDown();
    }
};

void expectTable(const std::vector<fakejvm::NativeEntry>& got, const std::vector<Native>& want) {
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(want[i].name, got[i].name);
        EXPECT_EQ(want[i].signature, got[i].signature);
        EXPECT_NE(nullptr, got[i].fnPtr);
    }
}

TEST_F(JniEntryTest, TheLoadHookRegistersBothTablesInOrder) {
    EXPECT_EQ(0x10006, JNI_OnLoad(world->javaVM(), nullptr));
    expectTable(vm().registeredNatives("com/zorvane/player/ZorvPlayer"), kPlayer);
    expectTable(vm().registeredNatives("com/zorvane/player/ReflectionHelper"), kReflectionHelper);
    EXPECT_EQ((std::vector<std::string>{"register com/zorvane/player/ZorvPlayer 25",
                                        "register com/zorvane/player/ReflectionHelper 6"}),
              vm().registrationLog());
    EXPECT_TRUE(rt::IsRuntimeLibraryLoaded());
    EXPECT_EQ(world->javaVM(), rt::GetJavaVM());

    JNI_OnUnload(world->javaVM(), nullptr);
    EXPECT_TRUE(vm().registeredNatives("com/zorvane/player/ZorvPlayer").empty());
    EXPECT_TRUE(vm().registeredNatives("com/zorvane/player/ReflectionHelper").empty());
    EXPECT_TRUE(vm().fatalErrors().empty());
}

// Registration happens on a thread the Java side loaded the library from, which may be a new
// one: the hook attaches it.
TEST_F(JniEntryTest, TheLoadHookAttachesItsThread) {
    jint version = 0;
    std::thread loader([&] { version = JNI_OnLoad(world->javaVM(), nullptr); });
    loader.join();
    EXPECT_EQ(JNI_VERSION_1_6, version);
    EXPECT_EQ(25u, vm().registeredNatives("com/zorvane/player/ZorvPlayer").size());
}

TEST(JniEntryFatal, AMissingClassIsAFatalErrorNamingIt) {
    for (const char* missing : {"com/zorvane/player/ZorvPlayer", "com/zorvane/player/ReflectionHelper"}) {
        SCOPED_TRACE(missing);
        fakejvm::FakeJavaVM vm;
        vm.defineClass("android/content/Context");
        vm.defineClass("android/app/Activity", "android/content/Context");
        vm.defineClass("android/view/Surface");
        vm.defineClass("android/view/InputEvent");
        for (const char* cls : {"com/zorvane/player/ZorvPlayer", "com/zorvane/player/ReflectionHelper"})
            if (std::string(cls) != missing) vm.defineClass(cls);
        vm.setFatalHandler([](const std::string&) {});
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_OK, vm.javaVM()->AttachCurrentThread(&env, nullptr));
        EXPECT_NE(JNI_VERSION_1_6, JNI_OnLoad(vm.javaVM(), nullptr));
        ASSERT_EQ(1u, vm.fatalErrors().size());
        EXPECT_NE(std::string::npos, vm.fatalErrors()[0].find(missing)) << vm.fatalErrors()[0];
        vm.javaVM()->DetachCurrentThread();
        rt::SetJavaVM(nullptr);
    }
}

}  // namespace
