/*
 * Assembles the fake Java side in one VM. The framework classes are defined first, then the fakes
 * add theirs, and the constructor body creates the class loader and asset manager objects and the
 * Context methods that hand them out. Calls to these framework methods go to m_log.
 */
#include "platform/android/java/JavaWorld.h"

#include <algorithm>

#include "platform/android/AssetManager.h"

namespace javaside {
namespace {

// Returns a value only so that it can run in the constructor's initializer list, before the fakes
// are constructed. Base classes are defined ahead of the classes that name them, as with Context
// and Activity.
bool defineFramework(fakejvm::FakeJavaVM& vm) {
    vm.defineClass("android/content/Context");
    vm.defineClass("android/app/Activity", "android/content/Context");
    vm.defineClass("java/lang/ClassLoader");
    vm.defineClass(kAssetManagerClass);
    vm.defineClass("android/view/Surface");
    vm.defineClass("android/view/InputEvent");
    return true;
}

}  // namespace

JavaWorld::JavaWorld()
    : m_frameworkDefined(defineFramework(m_vm)), m_helper(m_vm), m_player(m_vm), m_picker(m_vm), m_motionEvents(m_vm) {
    m_classLoader = m_vm.newJavaObject("java/lang/ClassLoader");
    m_assetManager = m_vm.newJavaObject(kAssetManagerClass);
    fakejvm::FakeJavaVM* vm = &m_vm;
    m_vm.addInstanceMethod(
        "java/lang/ClassLoader", "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;",
        recordingBody(m_vm, m_log, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;",
                      [vm](JNIEnv* env, const jvalue* args) {
                          // Binary names come dotted or slashed; classes are kept slashed.
                          std::string name = vm->stringValue(args[0].l);
                          // "com.a.B" becomes "com/a/B"; a name already slashed is unchanged.
                          std::replace(name.begin(), name.end(), '.', '/');
                          if (!vm->hasClass(name)) {
                              // Leaves a Java exception pending along with the null result, as a
                              // real loadClass does, so the native caller has to check for it and
                              // clear it.
                              vm->throwNew(env, "java/lang/ClassNotFoundException", name);
                              return objectValue(nullptr);
                          }
                          return objectValue(env->FindClass(name.c_str()));
                      }));
    // Copied to a local so that the lambda captures the reference itself and not this.
    jobject loader = m_classLoader;
    m_vm.addInstanceMethod("android/content/Context", "getClassLoader", "()Ljava/lang/ClassLoader;",
                           recordingBody(m_vm, m_log, "getClassLoader", "()Ljava/lang/ClassLoader;",
                                         [loader](JNIEnv*, const jvalue*) { return objectValue(loader); }));
    jobject assets = m_assetManager;
    m_vm.addInstanceMethod("android/content/Context", "getAssets", "()Landroid/content/res/AssetManager;",
                           recordingBody(m_vm, m_log, "getAssets", "()Landroid/content/res/AssetManager;",
                                         [assets](JNIEnv*, const jvalue*) { return objectValue(assets); }));
}

// The references are released while m_vm is still alive: members are destroyed after this body,
// and m_vm, declared first, goes last.
JavaWorld::~JavaWorld() {
    m_vm.releaseJavaRef(m_classLoader);
    m_vm.releaseJavaRef(m_assetManager);
}

}  // namespace javaside
