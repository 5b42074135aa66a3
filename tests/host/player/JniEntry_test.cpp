// The load hook's native tables as the VM captured them, against the names and signatures
// the Java classes declare, in registration order; the unload; and a Java side without a class.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/player/JniEntry.h"
#include "platform/runtime/player/PlayerJava.h"
#include "platform/runtime/player/PlayerShell.h"
#include "support/JavaWorldFixture.h"

namespace {

// Runs the library's load and unload hooks against a fake VM and reads back what was registered.
// The expected names and signatures stand in two tables, which expectTable walks side by side with
// the VM's entries, so a missing, extra or swapped method fails. The load hook also stores the VM
// pointer and a loaded flag that outlive a test, so they have to be reset before the fake VM goes
// away.
struct Native {
    const char* name;
    const char* signature;
};

// Written out here from the Java classes' declarations, independently of the library's table.
const std::vector<Native> kPlayer = {
    {"initJni", "(Landroid/content/Context;)V"},
    {"nativeDeviceOrientation", "(I)V"},
    {"nativeDone", "()V"},
    {"nativeFile", "(Ljava/lang/String;)V"},
    {"nativeSetDefaultDisplay", "(I)V"},
    {"nativePause", "()Z"},
    {"nativeRecreateGfxState", "(Landroid/view/Surface;)V"},
    {"nativeRender", "()Z"},
    {"nativeResize", "(IIII)V"},
    {"nativeResume", "()V"},
    {"nativeFocusChanged", "(Z)V"},
    {"nativeSetInputString", "(Ljava/lang/String;)V"},
    {"nativeSoftInputClosed", "()V"},
    {"nativeSetInputCanceled", "(Z)V"},
    {"nativeSetTouchDeltaY", "(F)V"},
    {"nativeSetLocation", "(FFFFDF)V"},
    {"nativeSetLocationStatus", "(I)V"},
    {"nativeInitWWW", "(Ljava/lang/Class;)V"},
    {"nativeVideoFrameCallback", "(I[BII)V"},
    {"nativeRequestedAA", "()I"},
    {"nativeRequested32bitDisplayBuffer", "()Z"},
    {"nativeActivityIndicatorStyle", "()I"},
    {"nativeForwardEventsToDalvik", "(Z)V"},
    {"nativeInjectEvent", "(Landroid/view/InputEvent;)Z"},
    {"ZorvSendMessage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
};

const std::vector<Native> kReflectionHelper = {
    {"nativeProxyInvoke", "(ILjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"},
    {"nativeProxyFinalize", "(I)V"},
    {"nativeCallLuaFunctionWithString", "(ILjava/lang/String;)I"},
    {"nativeCallLuaGlobalFunctionWithString", "(Ljava/lang/String;Ljava/lang/String;)I"},
    {"nativeRetainLuaFunction", "(I)I"},
    {"nativeReleaseLuaFunction", "(I)I"},
};

class JniEntryTest : public jnitest::JavaWorldTest {
protected:
    void TearDown() override {
        // The stored pointer leads into this test's VM, so it is cleared before the base class
        // takes that VM down.
        rt::SetJavaVM(nullptr);
        rt::SetRuntimeLibraryLoaded(false);
        jnitest::JavaWorldTest::TearDown();
    }
};

void expectTable(const std::vector<fakejvm::NativeEntry>& got, const std::vector<Native>& want) {
    // Stops here on a different count, which keeps got[i] below within range. It ends only this
    // helper; the calling test goes on.
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Counts from 1, so a failure in the first row is shown as 1.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(want[i].name, got[i].name);
        EXPECT_EQ(want[i].signature, got[i].signature);
        EXPECT_NE(nullptr, got[i].fnPtr);
    }
}

TEST_F(JniEntryTest, TheLoadHookRegistersBothTablesInOrder) {
    // 0x10006 is JNI_VERSION_1_6, the version the hook asks the VM for by returning it.
    EXPECT_EQ(0x10006, JNI_OnLoad(world->javaVM(), nullptr));
    expectTable(vm().registeredNatives("com/zorvane/player/ZorvPlayer"), kPlayer);
    expectTable(vm().registeredNatives("com/zorvane/player/ReflectionHelper"), kReflectionHelper);
    // The log holds one line per class in the order of the calls, with the table sizes 25 and 6.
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
    // The thread does not attach itself before the call, so registration works only if the hook
    // does it. Joining before version is read keeps the two threads apart, and the starting 0
    // cannot pass for a version.
    std::thread loader([&] { version = JNI_OnLoad(world->javaVM(), nullptr); });
    loader.join();
    EXPECT_EQ(JNI_VERSION_1_6, version);
    EXPECT_EQ(25u, vm().registeredNatives("com/zorvane/player/ZorvPlayer").size());
}

// Builds its own VM for each round instead of using the fixture, since it must choose which
// classes exist. Each round leaves out one of the two.
TEST(JniEntryFatal, AMissingClassIsAFatalErrorNamingIt) {
    for (const char* missing : {"com/zorvane/player/ZorvPlayer", "com/zorvane/player/ReflectionHelper"}) {
        SCOPED_TRACE(missing);
        fakejvm::FakeJavaVM vm;
        // The other classes are defined so that the one left out is what the hook trips over.
        vm.defineClass("android/content/Context");
        vm.defineClass("android/app/Activity", "android/content/Context");
        vm.defineClass("android/view/Surface");
        vm.defineClass("android/view/InputEvent");
        for (const char* cls : {"com/zorvane/player/ZorvPlayer", "com/zorvane/player/ReflectionHelper"})
            if (std::string(cls) != missing) vm.defineClass(cls);
        // A real VM ends the process on a fatal error. This handler returns instead, so the hook
        // runs on to its return and the recorded message can be read.
        vm.setFatalHandler([](const std::string&) {});
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_OK, vm.javaVM()->AttachCurrentThread(&env, nullptr));
        EXPECT_NE(JNI_VERSION_1_6, JNI_OnLoad(vm.javaVM(), nullptr));
        // Exactly one error: the class that is present must not add a second.
        ASSERT_EQ(1u, vm.fatalErrors().size());
        EXPECT_NE(std::string::npos, vm.fatalErrors()[0].find(missing)) << vm.fatalErrors()[0];
        vm.javaVM()->DetachCurrentThread();
        // The VM is local to the round, so the stored pointer is cleared before it is destroyed.
        rt::SetJavaVM(nullptr);
    }
}

}  // namespace
