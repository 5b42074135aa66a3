// The 2D layer's calls of the Java helper class, each once with its Java method, once with
// the method throwing and once with it taken out; and the natives of that class.
#include "host/android/UiLayerHelperJni.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/android/FileUtilsAndroid.h"
#include "support/JavaWorldFixture.h"
#include "support/TestFiles.h"

namespace {

// Runs the native side of the Java helper class in both directions against a fake Java world. A
// table of outgoing calls is crossed with three states of the Java method, and each pairing checks
// the result, the calls Java recorded and the log. The text calls share one stored result, so a
// failed one returns the text of the last that succeeded, and each run sets that text up first.
// The remaining tests call the class's native functions directly, as Java would, and check the
// callbacks, paths and global references they leave behind.
struct HelperCall {
    const char* method;                     // the Java method
    std::function<std::string()> call;      // the library's call, its result as text
    std::string withJava;                   // the result while Java has the method
    std::string recorded;                   // the call the Java side records
    std::string fallback;                   // the result without it ("<shared>": the shared text)
};

// Turns a bool result into text, so that rows of different result types fit one comparison.
std::string yesNo(bool b) { return b ? "true" : "false"; }

// The row count must match the range given where the suite is instantiated, now 0 to 13 with 13
// left out. A row added here without raising that range would not be run. Calls that return
// nothing give "-" in both columns, so for them the recorded call and the log carry the check.
std::vector<HelperCall> helperCalls() {
    return {
        {"makeCurrent", [] { return yesNo(makeCurrentJNI()); }, "true", "makeCurrent()", "false"},
        {"makeNoContext", [] { return yesNo(makeNoContextJNI()); }, "true", "makeNoContext()", "false"},
        {"swapBuffer", [] { return yesNo(swapBufferJNI()); }, "true", "swapBuffer()", "false"},
        {"getUiLayerPackageVersionName", [] { return getPackageVersionNameJNI(); }, "1.0.0",
         "getUiLayerPackageVersionName()", "<shared>"},
        {"getUiLayerPackageVersionCode", [] { return std::to_string(getPackageVersionCodeJNI()); }, "7",
         "getUiLayerPackageVersionCode()", "0"},
        {"getDeviceID", [] { return getDeviceIDJNI(); }, "device-0001", "getDeviceID()", "<shared>"},
        {"getMacAddress", [] { return getMacAddressJNI(); }, "02:00:00:00:00:00", "getMacAddress()", "<shared>"},
        {"getAbsolutePathOnExternalStorage", [] { return getAbsolutePathOnExternalStorageJNI(); }, "/sdcard",
         "getAbsolutePathOnExternalStorage()", "<shared>"},
        {"jumpToURL",
         [] {
             // The query part of the address shows that the string reaches Java unchanged.
             jumpToURLJNI("https://example.org/a?b=1");
             return std::string("-");
         },
         "-", "jumpToURL(https://example.org/a?b=1)", "-"},
        {"getClipboardText", [] { return getClipboardTextJNI(); }, "copied", "getClipboardText()", "<shared>"},
        {"setClipboardText",
         [] {
             setClipboardTextJNI("pasted");
             return std::string("-");
         },
         "-", "setClipboardText(pasted)", "-"},
        {"getTotalMemory", [] { return std::to_string(getTotalMemoryJNI()); }, "2048", "getTotalMemory()", "1000"},
        {"installUiLayerPackage",
         [] {
             installUiLayerPackageJNI("/sdcard/update.apk");
             return std::string("-");
         },
         "-", "installUiLayerPackage(/sdcard/update.apk)", "-"},
    };
}

// The method answers, is entered and throws, or cannot be found at all.
enum class JavaSide { kHasMethod, kThrows, kNoMethod };

class HelperCallTest : public jnitest::JavaWorldTest,
                       public ::testing::WithParamInterface<std::tuple<std::size_t, JavaSide>> {};

TEST_P(HelperCallTest, GivesTheJavaAnswerOrTheFallback) {
    // The table is built anew for each parameter, so the row is copied out of the temporary vector
    // and not kept as a reference.
    const HelperCall c = helperCalls()[std::get<0>(GetParam())];
    const JavaSide side = std::get<1>(GetParam());
    SCOPED_TRACE(c.method);
    javaside::UiLayerHelperFake& helper = world->uiLayerHelper();
    // Only the clipboard text is changed; the other answers stay the fake's own, which the
    // withJava column expects.
    javaside::UiLayerHelperFake::Answers a = helper.answers();
    a.clipboardText = "copied";
    helper.setAnswers(a);

    // The shared result text before the call: set by another text call.
    const bool macRow = std::string(c.method) == "getMacAddress";
    const std::string shared = macRow ? getDeviceIDJNI() : getMacAddressJNI();
    // The call that set the shared text was recorded too, so it is cleared away before the one
    // under test.
    helper.clearCalls();
    android::clearLog();

    // The fault is put in only after the shared text is set, so that the call before it still
    // succeeds.
    if (side == JavaSide::kThrows) helper.makeThrow(c.method);
    if (side == JavaSide::kNoMethod) {
        ASSERT_TRUE(helper.remove(c.method));
    }
    std::string result = c.call();

    const std::string fallback = c.fallback == "<shared>" ? shared : c.fallback;
    switch (side) {
        case JavaSide::kHasMethod:
            EXPECT_EQ(c.withJava, result);
            EXPECT_EQ(std::vector<std::string>{c.recorded}, helper.calls());
            // The entry is read only if the expectation fails, so there is no access into an empty
            // log.
            EXPECT_EQ(0u, android::logCount()) << android::logEntries()[0].text;
            break;
        case JavaSide::kThrows:
            EXPECT_EQ(fallback, result);
            // The call is recorded although it throws, because Java did enter the method. The
            // result still falls back, with a single log line.
            EXPECT_EQ(std::vector<std::string>{c.recorded}, helper.calls());
            ASSERT_EQ(1u, android::logCount());
            EXPECT_EQ("Java exception in " + std::string(c.method), android::logEntries()[0].text);
            break;
        case JavaSide::kNoMethod:
            EXPECT_EQ(fallback, result);
            // The lookup fails before anything is called, so the Java side records nothing.
            EXPECT_TRUE(helper.calls().empty());
            ASSERT_EQ(1u, android::logCount()) << "one log line for the missing method";
            EXPECT_NE(std::string::npos, android::logEntries()[0].text.find(c.method));
            EXPECT_EQ(android::LOG_ERROR, android::logEntries()[0].priority);
            break;
    }
}

// 13 rows times 3 states gives 39 tests.
INSTANTIATE_TEST_SUITE_P(EveryCall, HelperCallTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 13),
                                            ::testing::Values(JavaSide::kHasMethod, JavaSide::kThrows,
                                                              JavaSide::kNoMethod)));

class UiLayerHelperTest : public jnitest::JavaWorldTest {};

TEST_F(UiLayerHelperTest, SuccessfulTextCallsShareOneResult) {
    EXPECT_EQ("device-0001", getDeviceIDJNI());
    world->uiLayerHelper().remove("getClipboardText");
    // With the method gone, the call returns the device identifier left by the call before it.
    // After the storage path call succeeds, the same failed call returns "/sdcard".
    EXPECT_EQ("device-0001", getClipboardTextJNI());
    EXPECT_EQ("/sdcard", getAbsolutePathOnExternalStorageJNI());
    EXPECT_EQ("/sdcard", getClipboardTextJNI());
    // Without the helper class at all, every call falls back.
    world->vm().removeMethod(javaside::UiLayerHelperFake::kClassName, "getTotalMemory");
    EXPECT_EQ(1000, getTotalMemoryJNI());
}

TEST_F(UiLayerHelperTest, WithoutAVmEveryCallFallsBack) {
    // With no VM set there is no way into Java. The calls must return their fallbacks without
    // touching the helper, which the empty call list confirms.
    e2d::JavaHelper::setJavaVM(nullptr);
    EXPECT_FALSE(makeCurrentJNI());
    EXPECT_EQ(1000, getTotalMemoryJNI());
    jumpToURLJNI("x");
    EXPECT_TRUE(world->uiLayerHelper().calls().empty());
}

// What the text callbacks received.
struct Received {
    // Both lists grow together, so the entry at one index in kinds names the callback that
    // received the text at the same index.
    std::vector<std::string> texts;
    std::vector<std::string> kinds;
};
void onDialog(const char* text, void* ctx) {
    // ctx must be the Received passed when the callback was set. The text is copied up to its
    // terminator, so bytes that belong to a neighbour in memory would show up in the copy.
    static_cast<Received*>(ctx)->texts.push_back(text);
    static_cast<Received*>(ctx)->kinds.push_back("dialog");
}
void onReturn(const char* text, void* ctx) {
    static_cast<Received*>(ctx)->texts.push_back(text);
    static_cast<Received*>(ctx)->kinds.push_back("return");
}
void onChanged(const char* text, void* ctx) {
    static_cast<Received*>(ctx)->texts.push_back(text);
    static_cast<Received*>(ctx)->kinds.push_back("changed");
}

TEST_F(UiLayerHelperTest, ByteArrayTextsArriveTerminated) {
    // Two receivers, because the text field and the dialog are registered apart, each with its own
    // context pointer. A text sent to the wrong one would show in the lists.
    Received got;
    Received dialog;
    setTextFieldCallBackJNI(&onReturn, &onChanged, &got);
    setEditTextDialogCallBackJNI(&onDialog, &dialog);
    // Java arrays carry no terminator: "abc" is exactly three bytes, and it is followed in
    // the VM's memory by whatever comes next.
    jbyteArray abc = vm().newJavaByteArray({'a', 'b', 'c'});
    // Five bytes for three characters, which must arrive byte for byte without being converted.
    jbyteArray utf = vm().newJavaByteArray({'\xc3', '\xa9', 't', '\xc3', '\xa9'});
    jbyteArray empty = vm().newJavaByteArray({});
    {
        fakejvm::JavaFrame frame(env);
        jclass cls = env->FindClass(javaside::UiLayerHelperFake::kClassName);
        Java_org_uilayer_lib_UiLayerHelper_nativeSetTextFieldChanged(env, cls, utf);
        Java_org_uilayer_lib_UiLayerHelper_nativeSetTextFieldResult(env, cls, abc);
        Java_org_uilayer_lib_UiLayerHelper_nativeSetTextFieldResult(env, cls, empty);
        // A null array is delivered as an empty text, just like the array of length zero before
        // it; the callback does not get a null pointer.
        Java_org_uilayer_lib_UiLayerHelper_nativeSetTextFieldChanged(env, cls, nullptr);
        Java_org_uilayer_lib_UiLayerHelper_nativeSetEditTextDialogResult(env, cls, abc);
    }
    EXPECT_EQ((std::vector<std::string>{"\xc3\xa9t\xc3\xa9", "abc", "", ""}), got.texts);
    EXPECT_EQ((std::vector<std::string>{"changed", "return", "return", "changed"}), got.kinds);
    EXPECT_EQ(std::vector<std::string>{"abc"}, dialog.texts);

    // Without callbacks the texts go nowhere.
    setTextFieldCallBackJNI(nullptr, nullptr, nullptr);
    setEditTextDialogCallBackJNI(nullptr, nullptr);
    {
        fakejvm::JavaFrame frame(env);
        Java_org_uilayer_lib_UiLayerHelper_nativeSetTextFieldResult(env, nullptr, abc);
        Java_org_uilayer_lib_UiLayerHelper_nativeSetEditTextDialogResult(env, nullptr, abc);
    }
    // Still the four texts from before, so the call made after the callbacks were removed did not
    // reach the old receiver.
    EXPECT_EQ(4u, got.texts.size());
    // The test made these references itself and has to give them back.
    for (jobject o : {abc, utf, empty}) vm().releaseJavaRef(o);
}

TEST_F(UiLayerHelperTest, ContextGivesTheClassLoaderAndTheAssetManager) {
    // Starts with no manager, so the one found below can only come from nativeSetContext.
    FileUtilsAndroid::releaseAssetManager();
    {
        fakejvm::JavaFrame frame(env);
        Java_org_uilayer_lib_UiLayerHelper_nativeSetContext(env, nullptr, world->context(), world->assetManager());
    }
    EXPECT_NE(nullptr, FileUtilsAndroid::getAssetManager());
    // One global reference in total: the class loader, and nothing kept for the asset manager or
    // the context.
    EXPECT_EQ(1u, vm().liveGlobalRefs()) << "the class loader is kept";
    EXPECT_EQ(1, world->frameworkLog().count("getClassLoader"));
    // From now on classes are loaded through it.
    EXPECT_EQ(2048, getTotalMemoryJNI());
    // The loader was fetched when the context was set and is not asked for again; the call only
    // loads the class, under its name with slashes.
    EXPECT_EQ((std::vector<std::string>{"getClassLoader()", "loadClass(org/uilayer/lib/UiLayerHelper)"}),
              world->frameworkLog().calls());
    // A class the application does not have: one line, the fallback, nothing pending.
    world->vm().removeMethod(javaside::UiLayerHelperFake::kClassName, "makeCurrent");
    android::clearLog();
    EXPECT_FALSE(makeCurrentJNI());
    EXPECT_EQ(1u, android::logCount());

    // A null asset manager is refused; the one set stays.
    AAssetManager* before = FileUtilsAndroid::getAssetManager();
    android::clearLog();
    {
        fakejvm::JavaFrame frame(env);
        // The context is still valid here, so its class loader is taken up even though the asset
        // manager is refused. The two parts do not depend on each other.
        Java_org_uilayer_lib_UiLayerHelper_nativeSetContext(env, nullptr, world->context(), nullptr);
    }
    EXPECT_EQ(before, FileUtilsAndroid::getAssetManager());
    EXPECT_TRUE(android::logContains("setassetmanager : received unexpected nullptr parameter"));
    EXPECT_EQ(1u, vm().liveGlobalRefs()) << "the new loader replaced the old one";
    // The manager is process-wide and would stay set for the next test.
    FileUtilsAndroid::releaseAssetManager();
}

TEST_F(UiLayerHelperTest, PathAndLogNatives) {
    jstring apk = vm().newJavaString("/data/app/game.apk");
    jstring assets = vm().newJavaString("/sdcard/extra/");
    jstring dumps = vm().newJavaString("/data/dumps");
    {
        fakejvm::JavaFrame frame(env);
        Java_org_uilayer_lib_UiLayerHelper_nativeSetApkPath(env, nullptr, apk);
        Java_org_uilayer_lib_UiLayerHelper_nativeSetExternalAssetPath(env, nullptr, assets);
        Java_org_uilayer_lib_UiLayerHelper_nativeNotifyNetworkType(env, nullptr, 1);
        // Cleared after the first three natives, so the single line checked below belongs to the
        // dump path call alone.
        android::clearLog();
        Java_org_uilayer_lib_UiLayerHelper_nativeSetUpBreakpadPath(env, nullptr, dumps);
    }
    EXPECT_EQ("/data/app/game.apk", getApkPath());
    EXPECT_EQ("/sdcard/extra/", e2d::JavaHelper::getExternalAssetPath());
    std::vector<android::LogEntry> log = android::logEntries();
    // The size is asserted, not just expected, because the lines below read the first entry.
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(android::LOG_DEBUG, log[0].priority);
    EXPECT_EQ("Java_org_uilayer_lib_UiLayerHelper", log[0].tag);
    EXPECT_EQ("Java_org_uilayer_lib_UiLayerHelper_nativeSetUpBreakpadPath: /data/dumps\n", log[0].text);

    android::clearLog();
    ui_android_app_init(env);
    log = android::logEntries();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(android::LOG_DEBUG, log[0].priority);
    EXPECT_EQ("main", log[0].tag);
    EXPECT_EQ("ui_android_app_init", log[0].text);
    for (jobject o : {apk, assets, dumps}) vm().releaseJavaRef(o);
}

TEST_F(UiLayerHelperTest, PcmToAmrNative) {
    testfiles::TempDir dir("zv_pcm");
    // 640 bytes are 320 samples of 16 bits, which makes two AMR frames of 160 samples.
    std::string pcm(640, '\0');  // two frames of silence
    // Only the even bytes are set. Read as little-endian samples, the values stay between 0 and
    // 255: i = 2 gives 14, and i = 38 gives 266, which the cast cuts to 10.
    for (std::size_t i = 0; i < pcm.size(); i += 2) pcm[i] = static_cast<char>(i * 7);
    std::string pcmPath = dir.write("voice.pcm", pcm);
    jstring in = vm().newJavaString(pcmPath);
    jstring out = vm().newJavaString(dir / "voice.amr");
    jstring missing = vm().newJavaString(dir / "none.pcm");
    // Declared outside the block so that the results can be checked after the frame is closed.
    jint ok, failed;
    {
        fakejvm::JavaFrame frame(env);
        ok = Java_org_uilayer_lib_UiLayerHelper_nativeChangePcmToAmrAndSave(env, nullptr, in, out);
        // The missing input is given the same output path as the good run, and returns 1.
        failed = Java_org_uilayer_lib_UiLayerHelper_nativeChangePcmToAmrAndSave(env, nullptr, missing, out);
    }
    EXPECT_EQ(0, ok);
    EXPECT_EQ(1, failed);
    // These six bytes open an AMR narrowband file. They are read after both calls, so the failed
    // one has not emptied the file made by the first.
    EXPECT_EQ("#!AMR\n", testfiles::readFileText(dir / "voice.amr").substr(0, 6));
    for (jobject o : {in, out, missing}) vm().releaseJavaRef(o);
}

}  // namespace
