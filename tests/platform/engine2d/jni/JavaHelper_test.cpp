// The 2D engine's Java helper on the fake Java side: the thread's env, lookups by FindClass and
// through the application's class loader, and failed lookups that leave nothing behind.
#include "platform/engine2d/jni/JavaHelper.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/JavaWorldFixture.h"

namespace {

// Runs the Java helper against a fake VM whose log and live references can be counted, so a lookup
// is judged by its result, by what it logs and by what it leaves behind. The VM and the class
// loader are static state of the helper: a test that sets or clears them changes how later calls
// work.
class JavaHelperTest : public jnitest::JavaWorldTest {};

TEST_F(JavaHelperTest, TheEnvOfAnyThread) {
    EXPECT_EQ(env, e2d::JavaHelper::getEnv());
    JNIEnv* other = nullptr;
    std::thread t([&] {
        other = e2d::JavaHelper::getEnv();  // attaches
        EXPECT_EQ(other, e2d::JavaHelper::getEnv());
        // Detaching works only from the attached thread itself, and has to happen before that
        // thread ends.
        world->javaVM()->DetachCurrentThread();
    });
    t.join();
    EXPECT_NE(nullptr, other);
    // An env belongs to one thread, so the two must differ.
    EXPECT_NE(env, other);
    e2d::JavaHelper::setJavaVM(nullptr);
    EXPECT_EQ(nullptr, e2d::JavaHelper::getEnv());
    EXPECT_TRUE(android::logContains("no Java VM"));
}

TEST_F(JavaHelperTest, LookupsFindOrFailCleanly) {
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
        bool isStatic;
        const char* failure;  // the one log line, null when found
    } cases[] = {
        {"org/uilayer/lib/UiLayerHelper", "getDeviceID", "()Ljava/lang/String;", true, nullptr},
        {"com/zorvane/player/ZorvPlayer", "getPermissionState", "()Z", false, nullptr},
        {"com/zorvane/player/ZorvPlayer", "getClassLoader", "()Ljava/lang/ClassLoader;", false, nullptr},  // inherited
        {"org/uilayer/lib/Missing", "x", "()V", true, "Failed to find class org/uilayer/lib/Missing"},
        {"org/uilayer/lib/UiLayerHelper", "getDeviceID", "()I", true,
         "Failed to find static method id of org/uilayer/lib/UiLayerHelper.getDeviceID()I"},
        {"org/uilayer/lib/UiLayerHelper", "getDeviceID", "()Ljava/lang/String;", false,
         "Failed to find method id of org/uilayer/lib/UiLayerHelper.getDeviceID()Ljava/lang/String;"},
    };
    // The plain pass has to come first, because the loader set for the second pass stays in place.
    for (bool withLoader : {false, true}) {
        if (withLoader) {
            ASSERT_TRUE(e2d::JavaHelper::setClassLoaderFrom(world->context()));
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.className) + "." + c.method + (withLoader ? " through the loader" : ""));
            android::clearLog();
            e2d::JavaMethodInfo info;
            bool found = c.isStatic ? e2d::JavaHelper::getStaticMethodInfo(info, c.className, c.method, c.signature)
                                    : e2d::JavaHelper::getMethodInfo(info, c.className, c.method, c.signature);
            EXPECT_EQ(c.failure == nullptr, found);
            if (found) {
                EXPECT_EQ(env, info.env);
                EXPECT_EQ(c.className, vm().classNameOf(info.classID));
                EXPECT_NE(nullptr, info.methodID);
                // A successful lookup hands its class over as a local reference, which the caller
                // must delete.
                env->DeleteLocalRef(info.classID);
                EXPECT_EQ(0u, android::logCount());
            } else {
                // Nothing is deleted here: when the class is found but the method is not, as in
                // the last two cases, the helper itself has to drop the class reference before
                // returning.
                EXPECT_EQ(nullptr, info.methodID);
                std::vector<android::LogEntry> log = android::logEntries();
                ASSERT_EQ(1u, log.size());
                EXPECT_EQ(c.failure, log[0].text);
            }
            expectBalanced();
        }
    }
    // One call for each of the six cases in the second pass, the missing class included; the first
    // pass adds none. The single global reference is the loader that the helper keeps.
    EXPECT_EQ(6, world->frameworkLog().count("loadClass"));
    EXPECT_EQ(1u, vm().liveGlobalRefs());
}

TEST_F(JavaHelperTest, AContextWithoutALoaderIsRefused) {
    vm().defineClass("org/test/Plain");
    jobject plain = vm().newJavaObject("org/test/Plain");
    // An object without a getClassLoader method is refused, and no global reference remains from
    // the attempt.
    EXPECT_FALSE(e2d::JavaHelper::setClassLoaderFrom(plain));
    EXPECT_TRUE(android::logContains("the context gives no class loader"));
    EXPECT_EQ(0u, vm().liveGlobalRefs());
    vm().releaseJavaRef(plain);
    // Setting it twice keeps one loader.
    ASSERT_TRUE(e2d::JavaHelper::setClassLoaderFrom(world->context()));
    ASSERT_TRUE(e2d::JavaHelper::setClassLoaderFrom(world->context()));
    EXPECT_EQ(1u, vm().liveGlobalRefs());
    e2d::JavaHelper::reset();
    EXPECT_EQ(0u, vm().liveGlobalRefs());
    // The VM is set again after the reset, so that whatever runs next finds one.
    e2d::JavaHelper::setJavaVM(world->javaVM());
}

TEST_F(JavaHelperTest, StringsAndExceptions) {
    EXPECT_EQ("", e2d::JavaHelper::jstring2string(nullptr));
    // The three escaped bytes are one UTF-8 character, so the round trip covers more than ASCII.
    jstring s = vm().newJavaString("text \xe2\x9c\x93");
    EXPECT_EQ("text \xe2\x9c\x93", e2d::JavaHelper::jstring2string(s));
    vm().releaseJavaRef(s);
    EXPECT_FALSE(e2d::JavaHelper::clearException(env, "nothing"));
    // The failed lookup leaves an exception pending. Clearing the log afterwards makes the single
    // line counted below clearException's own.
    env->FindClass("no/Such");
    android::clearLog();
    EXPECT_TRUE(e2d::JavaHelper::clearException(env, "FindClass"));
    EXPECT_EQ(1u, android::logCount());
    EXPECT_FALSE(env->ExceptionCheck());
}

}  // namespace
