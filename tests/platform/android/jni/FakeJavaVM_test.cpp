// The fake Java VM: per-thread attachment, calls into C++-written Java methods with every kind
// of argument, references and their counts, the misuses it catches, natives registered by
// the library and called from Java.
// test-labels: tsan
#include "platform/android/jni/FakeJavaVM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/android/AndroidLog.h"

using fakejvm::FakeJavaVM;

namespace {

// Exercises the fake VM from both sides: JNI calls go in through the env of an attached thread,
// and their effects are read back through the fake's own counters, text getters and misuse list.
// The fixture attaches the test's thread before each test and detaches it afterwards, and its
// teardown fails a test that leaves a misuse in the list. Tests that provoke a misuse therefore
// have to read and clear it themselves, mostly through one helper. Live reference counts are
// compared with exact numbers, so a test has to delete each local it takes before it expects zero.
const char kTestClass[] = "org/test/Thing";

jvalue intResult(jint i) {
    jvalue v;
    // Zeroing the whole union first leaves no indeterminate bytes beside the 32-bit member that is
    // set.
    std::memset(&v, 0, sizeof v);
    v.i = i;
    return v;
}

class FakeJavaVMTest : public ::testing::Test {
protected:
    void SetUp() override {
        android::setLogEcho(false);
        vm.defineClass(kTestClass);
        // The env stays null until this succeeds. A fatal failure in SetUp keeps the test body
        // from running, so no test goes on with a null env.
        ASSERT_EQ(JNI_OK, vm.javaVM()->AttachCurrentThread(&env, nullptr));
    }
    void TearDown() override {
        // Read before the detach, so the list holds what the test body left behind.
        EXPECT_TRUE(vm.misuses().empty()) << (vm.misuses().empty() ? "" : vm.misuses()[0]);
        vm.javaVM()->DetachCurrentThread();
    }
    // Runs `wrong`, expects exactly one misuse whose text contains `needle`, and forgets it.
    void expectMisuse(const char* needle, const std::function<void()>& wrong) {
        // Cleared first, so that the count of one below belongs to `wrong` alone.
        vm.clearMisuses();
        wrong();
        std::vector<std::string> m = vm.misuses();
        // The count is checked before m[0] is read, as an empty list has no first entry. A failure
        // here returns from this helper only, not from the test that called it.
        ASSERT_EQ(1u, m.size()) << needle;
        EXPECT_NE(std::string::npos, m[0].find(needle)) << m[0];
        vm.clearMisuses();
        // Some wrong calls leave a Java exception pending, and a call made with one pending is a
        // misuse of its own, which would spoil the next check.
        env->ExceptionClear();
    }
    // Each call hands out a new local reference, which the caller must delete before it expects a
    // live count of zero.
    jclass thing() { return env->FindClass(kTestClass); }

    FakeJavaVM vm;
    JNIEnv* env = nullptr;
};

TEST(FakeJavaVMSignature, Parses) {
    struct Case {
        const char* signature;
        bool ok;
        // One letter for each argument: an object is L whatever its class, and an array is a
        // single [ whatever its depth or element type. So a String, a byte array, an array of int
        // arrays and an Object array give "L[[[".
        const char* kinds;
        char ret;
    } cases[] = {
        {"()V", true, "", 'V'},
        {"(IZFDJ)Z", true, "IZFDJ", 'Z'},
        {"(Ljava/lang/String;[B[[I[Ljava/lang/Object;)Ljava/lang/Object;", true, "L[[[", 'L'},
        {"(ILjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;", true, "IL[", 'L'},
        {"(I[BII)V", true, "I[II", 'V'},
        {"()[I", true, "", '['},
        {"(V)V", false, "", 0},
        {"()", false, "", 0},
        {"(Ljava/lang/String)V", false, "", 0},
        {"(L;)V", false, "", 0},
        {"()[V", false, "", 0},
        {"(I)VV", false, "", 0},
        {"I()V", false, "", 0},
        {"(Q)V", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string kinds;
        char ret = 0;
        EXPECT_EQ(c.ok, fakejvm::parseSignature(c.signature, &kinds, &ret)) << c.signature;
        // The outputs are not compared for a refused signature, so nothing is asked of what the
        // parser leaves in them.
        if (!c.ok) continue;
        EXPECT_EQ(c.kinds, kinds) << c.signature;
        EXPECT_EQ(c.ret, ret) << c.signature;
    }
}

TEST_F(FakeJavaVMTest, AttachmentIsPerThread) {
    void* got = nullptr;
    EXPECT_EQ(JNI_OK, vm.javaVM()->GetEnv(&got, JNI_VERSION_1_2));
    EXPECT_EQ(env, got);
    // 0x00010003 is no JNI version, so it is refused although the thread is attached.
    EXPECT_EQ(JNI_EVERSION, vm.javaVM()->GetEnv(&got, 0x00010003));
    EXPECT_EQ(JNI_VERSION_1_6, env->GetVersion());

    jstring mine = env->NewStringUTF("mine");
    std::thread other([&] {
        // Starts as a non-null value, so that the null seen below must have been written by
        // GetEnv.
        void* e = reinterpret_cast<void*>(1);
        EXPECT_EQ(JNI_EDETACHED, vm.javaVM()->GetEnv(&e, JNI_VERSION_1_2));
        EXPECT_EQ(nullptr, e);
        JNIEnv* otherEnv = nullptr;
        ASSERT_EQ(JNI_OK, vm.javaVM()->AttachCurrentThread(&otherEnv, nullptr));
        EXPECT_NE(env, otherEnv);
        EXPECT_EQ(2u, vm.attachedThreads());
        // Another thread's local is no handle here.
        otherEnv->GetStringUTFLength(mine);
        jstring s = otherEnv->NewStringUTF("theirs");
        // The count spans all threads: `mine` on the test's thread and the string just made here.
        EXPECT_EQ(2u, vm.liveLocalRefs());
        (void)s;
        // Detaching frees what the thread held.
        EXPECT_EQ(JNI_OK, vm.javaVM()->DetachCurrentThread());
    });
    other.join();
    // The one misuse is the length call on `mine`; attaching, making a string and detaching on the
    // other thread add none.
    ASSERT_EQ(1u, vm.misuses().size());
    EXPECT_NE(std::string::npos, vm.misuses()[0].find("another thread"));
    vm.clearMisuses();
    EXPECT_EQ(1u, vm.attachedThreads());
    // Only `mine` is left, as the other thread's string went when it detached.
    EXPECT_EQ(1u, vm.liveLocalRefs());
    env->DeleteLocalRef(mine);
    EXPECT_EQ(0u, vm.liveLocalRefs());
    // Attaching again gives the same env.
    JNIEnv* again = nullptr;
    EXPECT_EQ(JNI_OK, vm.javaVM()->AttachCurrentThread(&again, nullptr));
    EXPECT_EQ(env, again);
    JavaVM* back = nullptr;
    env->GetJavaVM(&back);
    EXPECT_EQ(vm.javaVM(), back);
    EXPECT_EQ(&vm, FakeJavaVM::of(env));
}

TEST_F(FakeJavaVMTest, CallsPassEveryKindOfArgumentAndResult) {
    std::string seen;
    vm.addStaticMethod(kTestClass, "mix", "(ZBCSIJFDLjava/lang/String;[B)I",
                       [&](JNIEnv* e, jobject, const jvalue* a) {
                           char buf[200];
                           // The receiver is passed apart from the arguments, so a[0] is the first
                           // Java argument and the byte array, the tenth, is a[9].
                           std::vector<jbyte> bytes = vm.byteArrayValue(a[9].l);
                           std::snprintf(buf, sizeof buf, "%d %d %d %d %d %lld %g %g %s %zu", a[0].z, a[1].b, a[2].c,
                                         a[3].s, a[4].i, static_cast<long long>(a[5].j), a[6].f, a[7].d,
                                         vm.stringValue(a[8].l).c_str(), bytes.size());
                           seen = buf;
                           e->NewStringUTF("a local of the body, gone when it returns");
                           return intResult(42);
                       });
    jclass cls = thing();
    jmethodID mix = env->GetStaticMethodID(cls, "mix", "(ZBCSIJFDLjava/lang/String;[B)I");
    ASSERT_NE(nullptr, mix);
    jstring s = env->NewStringUTF("txt");
    jbyteArray b = env->NewByteArray(3);
    // C++ passes small integers as int and a float as double through variadic arguments, so the
    // fake has to fetch each by its signature letter and narrow it back; -300 and 1.5 in the text
    // below show that it did. The value 1 << 40 does not fit in 32 bits and would be cut if it
    // were fetched as an int.
    jint r = env->CallStaticIntMethod(cls, mix, JNI_TRUE, jbyte(-2), jchar(65), jshort(-300), jint(7),
                                      jlong(1) << 40, 1.5f, 0.25, s, b);
    EXPECT_EQ(42, r);
    EXPECT_EQ("1 -2 65 -300 7 1099511627776 1.5 0.25 txt 3", seen);
    EXPECT_EQ(3u, vm.liveLocalRefs());  // the class, the string, the array: not the body's

    // An instance method returning an object gives the caller one new local.
    vm.defineClass("org/test/Sub", kTestClass);
    vm.addInstanceMethod(kTestClass, "name", "()Ljava/lang/String;", [](JNIEnv* e, jobject, const jvalue*) {
        jvalue v;
        v.l = e->NewStringUTF("from java");
        return v;
    });
    // This reference is not counted among the locals and is given back with releaseJavaRef instead
    // of DeleteLocalRef.
    jobject sub = vm.newJavaObject("org/test/Sub");
    jclass subClass = env->GetObjectClass(sub);
    jmethodID name = env->GetMethodID(subClass, "name", "()Ljava/lang/String;");  // inherited
    ASSERT_NE(nullptr, name);
    jstring got = static_cast<jstring>(env->CallObjectMethod(sub, name));
    EXPECT_EQ("from java", vm.stringValue(got));
    // The three from the static call plus `subClass` and `got`. The string made in the body is not
    // counted a second time beside the one returned, and `sub` is no local.
    EXPECT_EQ(5u, vm.liveLocalRefs());
    for (jobject o : {static_cast<jobject>(cls), static_cast<jobject>(s), static_cast<jobject>(b),
                      static_cast<jobject>(subClass), static_cast<jobject>(got)})
        env->DeleteLocalRef(o);
    EXPECT_EQ(0u, vm.liveLocalRefs());
    vm.releaseJavaRef(sub);
}

TEST_F(FakeJavaVMTest, MissingClassesAndMethodsRaiseAsAVmDoes) {
    EXPECT_EQ(nullptr, env->FindClass("org/test/Nope"));
    EXPECT_TRUE(env->ExceptionCheck());
    EXPECT_EQ("java/lang/NoClassDefFoundError: org/test/Nope", vm.pendingException());
    // ExceptionOccurred hands out a local reference and leaves the exception pending, so it takes
    // both a delete and a clear to be rid of it.
    jthrowable e = env->ExceptionOccurred();
    EXPECT_EQ("java/lang/NoClassDefFoundError", vm.classNameOf(e));
    env->DeleteLocalRef(e);
    env->ExceptionClear();
    EXPECT_FALSE(env->ExceptionCheck());

    jclass cls = thing();
    EXPECT_EQ(nullptr, env->GetStaticMethodID(cls, "absent", "()V"));
    EXPECT_EQ("java/lang/NoSuchMethodError: org/test/Thing.absent()V", vm.pendingException());
    // Cleared before the next lookup, so that each check reads the exception of its own call.
    env->ExceptionClear();
    // A null body is enough, as this method is looked up but not called.
    vm.addStaticMethod(kTestClass, "s", "()V", nullptr);
    EXPECT_EQ(nullptr, env->GetMethodID(cls, "s", "()V")) << "a static method is no instance method";
    env->ExceptionClear();
    EXPECT_TRUE(vm.removeMethod(kTestClass, "s"));
    EXPECT_FALSE(vm.hasMethod(kTestClass, "s", "()V"));
    EXPECT_EQ(nullptr, env->GetStaticMethodID(cls, "s", "()V"));
    env->ExceptionClear();
    env->DeleteLocalRef(cls);
}

TEST_F(FakeJavaVMTest, MisusesAreCaughtNotFollowed) {
    vm.addStaticMethod(kTestClass, "flag", "()Z", nullptr);
    vm.addInstanceMethod(kTestClass, "inst", "()V", nullptr);
    jclass cls = thing();
    jmethodID flag = env->GetStaticMethodID(cls, "flag", "()Z");
    jmethodID inst = env->GetMethodID(cls, "inst", "()V");
    // With both ids known to be good, the misuses below come from the error each one names and not
    // from a failed lookup.
    ASSERT_TRUE(flag && inst);

    expectMisuse("null method id", [&] { env->CallStaticBooleanMethod(cls, nullptr); });
    // The id decides what a call may return: `flag` is declared with Z, so calling it through the
    // int form is refused.
    expectMisuse("returns 'Z'", [&] { env->CallStaticIntMethod(cls, flag); });
    expectMisuse("is an instance method", [&] { env->CallStaticVoidMethod(cls, inst); });
    expectMisuse("null object", [&] { env->CallVoidMethod(nullptr, inst); });
    // Only the second call counts. A failed lookup raises an exception but is no misuse, or the
    // helper would find two.
    expectMisuse("pending exception", [&] {
        env->FindClass("org/test/Nope");
        env->CallStaticBooleanMethod(cls, flag);
    });
    jstring s = env->NewStringUTF("x");
    // The variable keeps its old handle value after the delete, which lets both uses below present
    // a dead reference.
    env->DeleteLocalRef(s);
    expectMisuse("deleted reference", [&] { env->GetStringUTFLength(s); });
    expectMisuse("deleted reference", [&] { env->DeleteLocalRef(s); });
    jstring t = env->NewStringUTF("y");
    expectMisuse("not global", [&] { env->DeleteGlobalRef(t); });
    // `g` and `t` name the same string; it is the kind of the handle, not the object, that decides
    // which delete accepts it.
    jobject g = env->NewGlobalRef(t);
    EXPECT_EQ(1u, vm.liveGlobalRefs());
    expectMisuse("not local", [&] { env->DeleteLocalRef(g); });
    env->DeleteGlobalRef(g);
    EXPECT_EQ(0u, vm.liveGlobalRefs());
    char foreign[] = "z";
    expectMisuse("did not hand out", [&] { env->ReleaseStringUTFChars(t, foreign); });
    expectMisuse("without a PushLocalFrame", [&] { env->PopLocalFrame(nullptr); });
    // A jclass and a jstring are sibling types, so static_cast has to go up to jobject and down
    // again to pass the wrong one.
    expectMisuse("not a string", [&] { env->GetStringUTFChars(static_cast<jstring>(static_cast<jobject>(cls)), nullptr); });
    jstring stray = nullptr;
    std::thread other([&] {
        // `env` belongs to the test's thread. Whatever the call hands out is kept in `stray` and
        // deleted by the owning thread after the join, so that the final count can be zero. The
        // test's thread waits in join meanwhile, so the two do not use the misuse list at once.
        expectMisuse("another thread", [&] { stray = env->NewStringUTF("on the wrong thread"); });
    });
    other.join();
    env->DeleteLocalRef(stray);
    // A method taken out after its id was handed out.
    vm.removeMethod(kTestClass, "flag");
    // The id is still a non-null value, so it has to be checked against the methods the class has
    // now; the message differs from that for a null id.
    expectMisuse("no longer there", [&] { env->CallStaticBooleanMethod(cls, flag); });
    env->DeleteLocalRef(t);
    env->DeleteLocalRef(cls);
    EXPECT_EQ(0u, vm.liveLocalRefs());
}

TEST_F(FakeJavaVMTest, LocalFramesAndTheLocalCapacity) {
    {
        // The frame's end drops what was made inside it: ten strings live within the block, none
        // after it.
        fakejvm::JavaFrame frame(env);
        for (int i = 0; i < 10; ++i) env->NewStringUTF("in a frame");
        EXPECT_EQ(10u, vm.liveLocalRefs());
    }
    EXPECT_EQ(0u, vm.liveLocalRefs());
    ASSERT_EQ(JNI_OK, env->PushLocalFrame(4));
    env->NewStringUTF("dropped");
    // The argument is evaluated before the pop, so "kept" is made inside the frame too. The pop
    // drops both strings and returns a new local for the surviving one in the outer frame, hence a
    // count of one.
    jstring kept = static_cast<jstring>(env->PopLocalFrame(env->NewStringUTF("kept")));
    EXPECT_EQ("kept", vm.stringValue(kept));
    EXPECT_EQ(1u, vm.liveLocalRefs());
    env->DeleteLocalRef(kept);

    // A loop that forgets its locals overflows the table, as on a device.
    ASSERT_EQ(JNI_OK, env->PushLocalFrame(0));
    // With `<=` the loop makes kLocalCapacity + 1 strings, one more than the table takes. No other
    // local is live at this point, so the last string alone causes the single misuse.
    for (std::size_t i = 0; i <= FakeJavaVM::kLocalCapacity; ++i) env->NewStringUTF("leak");
    ASSERT_EQ(1u, vm.misuses().size());
    EXPECT_NE(std::string::npos, vm.misuses()[0].find("overflow"));
    vm.clearMisuses();
    env->PopLocalFrame(nullptr);
    EXPECT_EQ(0u, vm.liveLocalRefs());
}

TEST_F(FakeJavaVMTest, StringsAndArraysAreCountedUntilReleased) {
    jstring s = env->NewStringUTF("h\xc3\xa9llo");
    // The length counts UTF-8 bytes, not characters: the accented letter takes two, so five
    // letters give 6.
    EXPECT_EQ(6, env->GetStringUTFLength(s));
    jboolean copy = JNI_FALSE;
    const char* a = env->GetStringUTFChars(s, &copy);
    // Asking twice for the same string counts as two holds, and each needs its own release.
    const char* b = env->GetStringUTFChars(s, nullptr);
    EXPECT_TRUE(copy);
    EXPECT_STREQ("h\xc3\xa9llo", a);
    EXPECT_EQ(2u, vm.utfCharsHeld());
    env->ReleaseStringUTFChars(s, a);
    env->DeleteLocalRef(s);  // the characters outlive the reference until released
    EXPECT_STREQ("h\xc3\xa9llo", b);
    EXPECT_EQ(1u, vm.utfCharsHeld());
    vm.clearMisuses();
    jstring s2 = vm.newJavaString("h\xc3\xa9llo");
    env->ReleaseStringUTFChars(s2, b);  // another string of the same text is another string
    // The release against the wrong string is reported, yet the characters still count as given
    // back: the held count goes from one to zero.
    EXPECT_EQ(1u, vm.misuses().size());
    vm.clearMisuses();
    EXPECT_EQ(0u, vm.utfCharsHeld());
    vm.releaseJavaRef(s2);

    jbyteArray bytes = env->NewByteArray(4);
    const jbyte in[4] = {1, 2, 3, 4};
    env->SetByteArrayRegion(bytes, 0, 4, in);
    jbyte out[2] = {0, 0};
    // Start 2 and length 2 pick the last two of 1, 2, 3, 4.
    env->GetByteArrayRegion(bytes, 2, 2, out);
    EXPECT_EQ(3, out[0]);
    EXPECT_EQ(4, out[1]);
    // Start 3 and length 2 would end at 5, past the 4 elements, so this raises an exception.
    env->GetByteArrayRegion(bytes, 3, 2, out);
    EXPECT_EQ("java/lang/ArrayIndexOutOfBoundsException: 3+2 of 4", vm.pendingException());
    env->ExceptionClear();
    EXPECT_EQ(4, env->GetArrayLength(bytes));

    jbyte* e = env->GetByteArrayElements(bytes, nullptr);
    e[0] = 9;
    env->ReleaseByteArrayElements(bytes, e, JNI_COMMIT);  // written back, still held
    EXPECT_EQ(9, vm.byteArrayValue(bytes)[0]);
    EXPECT_EQ(1u, vm.arrayElementsHeld());
    // The commit left the pointer valid, so it can be written again. The abort then drops this
    // write, and element 1 keeps the 2 from the first fill.
    e[1] = 8;
    env->ReleaseByteArrayElements(bytes, e, JNI_ABORT);  // dropped, not written
    EXPECT_EQ(2, vm.byteArrayValue(bytes)[1]);
    EXPECT_EQ(0u, vm.arrayElementsHeld());

    jintArray ints = env->NewIntArray(2);
    const jint iv[2] = {-1, 1 << 30};
    env->SetIntArrayRegion(ints, 0, 2, iv);
    EXPECT_EQ((std::vector<jint>{-1, 1 << 30}), vm.intArrayValue(ints));

    jclass stringClass = env->FindClass("java/lang/String");
    // Null is the initial element, so slot 0, which is not set, reads back as null.
    jobjectArray objs = env->NewObjectArray(2, stringClass, nullptr);
    jstring el = env->NewStringUTF("el");
    env->SetObjectArrayElement(objs, 1, el);
    env->DeleteLocalRef(el);  // the array keeps the string alive
    jobject back = env->GetObjectArrayElement(objs, 1);
    EXPECT_EQ("el", vm.stringValue(back));
    EXPECT_EQ(nullptr, env->GetObjectArrayElement(objs, 0));
    // Five locals are left to delete. `s` and `el` went earlier, and the null read from slot 0 is
    // no reference.
    for (jobject o : {static_cast<jobject>(bytes), static_cast<jobject>(ints), static_cast<jobject>(stringClass),
                      static_cast<jobject>(objs), back})
        env->DeleteLocalRef(o);
    EXPECT_EQ(0u, vm.liveLocalRefs());
}

// A native as the library writes one: counts its calls and reads its string argument.
std::atomic<int> g_nativeCalls{0};
// Written by nativeFile and read by the test once the call has returned.
std::string g_nativeText;
jboolean JNICALL nativeRender(JNIEnv* env, jobject self) {
    ++g_nativeCalls;
    return self && env ? JNI_TRUE : JNI_FALSE;
}
void JNICALL nativeFile(JNIEnv* env, jobject, jstring path) {
    const char* c = env->GetStringUTFChars(path, nullptr);
    // Copied before the release, after which `c` must no longer be read.
    g_nativeText = c;
    env->ReleaseStringUTFChars(path, c);
    env->DeleteLocalRef(path);  // a native may delete the locals it was given
}
// The second parameter is a class and not an object, as for a static Java method.
jint JNICALL nativeTwice(JNIEnv*, jclass, jint x) { return 2 * x; }

TEST_F(FakeJavaVMTest, NativesAreRegisteredAgainstTheDeclarationsAndCalledFromJava) {
    const char kPlayer[] = "org/test/Player";
    vm.defineClass(kPlayer);
    // The declarations stand for the Java side. A registration has to match one of them in both
    // name and signature.
    vm.declareNative(kPlayer, "nativeRender", "()Z");
    vm.declareNative(kPlayer, "nativeFile", "(Ljava/lang/String;)V");
    vm.declareNative(kPlayer, "nativeTwice", "(I)I");
    jclass cls = env->FindClass(kPlayer);
    // The name is declared, but with the result Z and not V, so the pair matches no declaration.
    const JNINativeMethod wrong[] = {{"nativeRender", "()V", reinterpret_cast<void*>(&nativeRender)}};
    EXPECT_EQ(JNI_ERR, env->RegisterNatives(cls, wrong, 1));
    EXPECT_EQ("java/lang/NoSuchMethodError: org/test/Player.nativeRender()V", vm.pendingException());
    env->ExceptionClear();
    // The refused registration leaves no entry behind.
    EXPECT_TRUE(vm.registeredNatives(kPlayer).empty());

    const JNINativeMethod table[] = {
        {"nativeRender", "()Z", reinterpret_cast<void*>(&nativeRender)},
        {"nativeFile", "(Ljava/lang/String;)V", reinterpret_cast<void*>(&nativeFile)},
        {"nativeTwice", "(I)I", reinterpret_cast<void*>(&nativeTwice)},
    };
    ASSERT_EQ(JNI_OK, env->RegisterNatives(cls, table, 3));
    std::vector<fakejvm::NativeEntry> got = vm.registeredNatives(kPlayer);
    ASSERT_EQ(3u, got.size());
    // Index 1 is the table's second row: the list keeps the order of the table.
    EXPECT_EQ("nativeFile", got[1].name);
    EXPECT_EQ("(Ljava/lang/String;)V", got[1].signature);

    jobject player = vm.newJavaObject(kPlayer);
    // The counter is a global and keeps its value if the test is repeated in one process.
    g_nativeCalls = 0;
    EXPECT_EQ(JNI_TRUE, vm.callNative<jboolean>(env, player, kPlayer, "nativeRender"));
    jstring path = vm.newJavaString("/sdcard/game.apk");
    vm.callNative<void>(env, player, kPlayer, "nativeFile", path);
    EXPECT_EQ("/sdcard/game.apk", g_nativeText);
    // For a static native the class takes the receiver's place.
    EXPECT_EQ(42, vm.callNative<jint>(env, cls, kPlayer, "nativeTwice", jint(21)));
    EXPECT_EQ(1, g_nativeCalls.load());
    // Only `cls` is left; `player` and `path` are not counted as locals.
    EXPECT_EQ(1u, vm.liveLocalRefs()) << "the natives' locals went with their frames";

    // A call whose C++ kinds do not fit the signature is refused.
    expectMisuse("the call passes", [&] { vm.callNative<void>(env, cls, kPlayer, "nativeTwice", 1.5f); });
    ASSERT_EQ(JNI_OK, env->UnregisterNatives(cls));
    // With no native behind the declaration the call gives a zero result and leaves an exception
    // pending, which the test has to clear.
    EXPECT_FALSE(vm.callNative<jboolean>(env, player, kPlayer, "nativeRender"));
    EXPECT_EQ("java/lang/UnsatisfiedLinkError: org/test/Player.nativeRender", vm.pendingException());
    env->ExceptionClear();
    // The refused registration is not in the log; the 3 is the number of methods in the accepted
    // table.
    EXPECT_EQ((std::vector<std::string>{"register org/test/Player 3", "unregister org/test/Player"}),
              vm.registrationLog());
    env->DeleteLocalRef(cls);
    vm.releaseJavaRef(player);
    vm.releaseJavaRef(path);
}

TEST_F(FakeJavaVMTest, FatalErrorIsRecordedAndHandled) {
    std::string seen;
    // With a handler set, FatalError returns to its caller, so the test can go on to read what was
    // recorded.
    vm.setFatalHandler([&](const std::string& m) { seen = m; });
    env->FatalError("cannot register natives of org/test/Thing");
    EXPECT_EQ("cannot register natives of org/test/Thing", seen);
    EXPECT_EQ(std::vector<std::string>{"cannot register natives of org/test/Thing"}, vm.fatalErrors());
}

TEST(FakeJavaVMDeath, FatalErrorAbortsByDefault) {
    // This style runs the test program anew for the child instead of going on from a plain fork,
    // which matters where other tests of the same program start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            FakeJavaVM vm;
            JNIEnv* env = nullptr;
            vm.javaVM()->AttachCurrentThread(&env, nullptr);
            env->FatalError("gone");
        },
        "");
}

TEST_F(FakeJavaVMTest, ManyThreadsCallAtOnce) {
    // The body runs on six threads at once, so its counter has to be atomic.
    std::atomic<int> bodyCalls{0};
    vm.addStaticMethod(kTestClass, "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                       [&](JNIEnv* e, jobject, const jvalue* a) {
                           ++bodyCalls;
                           jvalue v;
                           v.l = e->NewStringUTF((vm.stringValue(a[0].l) + "!").c_str());
                           return v;
                       });
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            JNIEnv* e = nullptr;
            vm.javaVM()->AttachCurrentThread(&e, nullptr);
            for (int i = 0; i < 200; ++i) {
                jclass cls = e->FindClass(kTestClass);
                jmethodID echo = e->GetStaticMethodID(cls, "echo", "(Ljava/lang/String;)Ljava/lang/String;");
                // The text names the thread and the round, so a reply mixed up between threads
                // would show: thread 3 in round 17 sends "3:17" and expects "3:17!".
                std::string text = std::to_string(t) + ":" + std::to_string(i);
                jstring arg = e->NewStringUTF(text.c_str());
                jstring r = static_cast<jstring>(e->CallStaticObjectMethod(cls, echo, arg));
                const char* c = e->GetStringUTFChars(r, nullptr);
                if (text + "!" != c) ++wrong;
                e->ReleaseStringUTFChars(r, c);
                jobject g = e->NewGlobalRef(r);
                // Deleted in each round, or 200 rounds would pile up 600 locals in one thread's
                // table. The global keeps the string alive until it is deleted in turn.
                for (jobject o : {static_cast<jobject>(cls), static_cast<jobject>(arg), static_cast<jobject>(r)})
                    e->DeleteLocalRef(o);
                e->DeleteGlobalRef(g);
            }
            vm.javaVM()->DetachCurrentThread();
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(0, wrong.load());
    // Six threads times 200 rounds.
    EXPECT_EQ(1200, bodyCalls.load());
    EXPECT_EQ(0u, vm.liveLocalRefs());
    EXPECT_EQ(0u, vm.liveGlobalRefs());
    EXPECT_EQ(0u, vm.utfCharsHeld());
    // Only the thread the fixture attached is left.
    EXPECT_EQ(1u, vm.attachedThreads());
}

}  // namespace
