/*
 * Plays a JNI virtual machine in plain C++, so that native library code can run against scripted
 * Java classes and have its JNI mistakes recorded. A test defines classes and methods on
 * FakeJavaVM; the library attaches its thread and calls in through JavaVM and JNIEnv. An env call
 * opens a Call, which takes the VM's lock and checks the thread, turns handles into Objects
 * through the reference table and reports wrong use with misuse(). Java methods run through
 * invoke, while calls into registered natives are bracketed by nativeBegin and nativeEnd. VmState
 * holds the state they share.
 */
#include "platform/android/jni/FakeJavaVM.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/android/AndroidLog.h"

namespace fakejvm {

namespace {

const char kTag[] = "FakeJavaVM";

// The kind decides how long a reference lives. A local belongs to one thread and one of its
// frames, a global lasts until DeleteGlobalRef, and a Java-side one lasts until releaseJavaRef and
// works on any thread.
enum RefKind : uint8_t { kLocal = 1, kGlobal = 2, kJavaSide = 3 };
enum ObjKind : uint8_t { kInstance, kString, kByteArray, kIntArray, kFloatArray, kObjectArray, kClassObject };

}  // namespace

struct Class;

// One struct stands for strings, arrays, class objects and plain instances; kind says which of the
// data members counts. Its life is governed by holds, through VmState's hold and drop.
struct Object {
    Class* cls = nullptr;
    ObjKind kind = kInstance;
    int holds = 0;  // references, arrays and pending exceptions that hold it
    std::string text;  // strings; a throwable's message
    std::vector<jbyte> bytes;
    std::vector<jint> ints;
    std::vector<jfloat> floats;
    std::vector<Object*> elements;
    Class* ofClass = nullptr;  // class objects: the class they stand for
    std::shared_ptr<void> payload;
};

// The address of a Method is the jmethodID the library gets, so a Method must stay allocated and
// in place as long as the VM lives. Classes therefore keep them by unique_ptr and mark them
// instead of erasing them.
struct Method {
    Class* owner = nullptr;
    std::string name;
    std::string signature;
    // One letter for each argument, as parseSignature gives them: "(Ljava/lang/String;Z)V" makes
    // "LZ".
    std::string argKinds;
    char returnKind = 'V';
    bool isStatic = false;
    bool removed = false;
    MethodBody body;
};

struct Class {
    std::string name;
    Class* super = nullptr;
    Object* object = nullptr;
    // Every method ever added; a replaced or removed one stays, marked, so old ids are caught.
    std::vector<std::unique_ptr<Method>> methods;
    // What the Java class declares native, against which RegisterNatives checks a table. While
    // this list is empty, any well-formed entry is accepted.
    std::vector<std::pair<std::string, std::string>> declaredNatives;
    std::vector<NativeEntry> natives;
};

struct Ref {
    Object* obj;
    RefKind kind;
    ThreadState* owner;  // locals only
};

// Stays in the threads map after a detach, so an env pointer the library kept still points at
// valid memory and its use can be reported. Attaching the same thread again reuses it.
struct ThreadState {
    JNIEnv env;
    VmState* vm = nullptr;
    std::thread::id id;
    bool attached = false;
    std::vector<std::vector<uint64_t>> frames;  // frame 0 is the thread's own base
    // Held through its own count in holds, since an exception need not have a reference. Null when
    // nothing was thrown.
    Object* pending = nullptr;
    // Counts the locals in all frames of the thread together, not just the innermost.
    std::size_t liveLocals = 0;
};

// The helpers in here do not lock; the callers take the mutex first.
struct VmState {
    FakeJavaVM* owner = nullptr;
    JavaVM* javaVM = nullptr;
    mutable std::recursive_mutex mutex;
    std::map<std::string, std::unique_ptr<Class>> classes;
    // A handle is its reference's id times 16: ids are never reused, so a deleted handle is
    // recognised for what it is instead of reaching some later reference.
    std::unordered_map<uint64_t, Ref> refs;
    uint64_t nextId = 1;
    // Lets invoke test an id by its address alone, before anything is read through it.
    std::unordered_set<const Method*> methods;
    std::unordered_map<std::thread::id, std::unique_ptr<ThreadState>> threads;
    std::unordered_set<Object*> objects;
    // Keyed by the copy that was handed out. Each entry also holds its object, so the object
    // cannot be freed, and its address reused, before the copy is released.
    std::unordered_map<const char*, Object*> utfHeld;
    std::unordered_map<jbyte*, Object*> elementsHeld;
    std::size_t globals = 0;
    std::vector<std::string> misuses;
    std::vector<std::string> fatals;
    std::vector<std::string> registrationLog;
    std::function<void(const std::string&)> fatalHandler;

    // ---- objects and references (the mutex is held) ----
    Object* newObject(Class* cls, ObjKind kind) {
        // A new object starts with holds at 0. The caller has to give it a reference or hold it;
        // otherwise it stays in the objects set until the VM is destroyed.
        Object* o = new Object();
        o->cls = cls;
        o->kind = kind;
        objects.insert(o);
        return o;
    }
    void hold(Object* o) {
        if (o) ++o->holds;
    }
    void drop(Object* o) {
        // The object dies with its last hold. A string with one local and one array slot has holds
        // 2: popping the local's frame leaves 1, and freeing the array, which drops its elements
        // first, brings it to 0.
        if (!o || --o->holds > 0) return;
        for (Object* e : o->elements) drop(e);
        objects.erase(o);
        delete o;
    }
    // Id 5 becomes handle 0x50 and idOf shifts it back to 5. Ids start at 1, so no reference ever
    // gets the null handle.
    static jobject handleOf(uint64_t id) { return reinterpret_cast<jobject>(static_cast<uintptr_t>(id) << 4); }
    static uint64_t idOf(jobject h) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)) >> 4; }

    jobject newRef(ThreadState* t, Object* o, RefKind kind) {
        if (!o) return nullptr;
        // Locals need a thread with an open frame to live in. Globals and Java-side references
        // have no owner, so t may be null for them.
        if (kind == kLocal && (!t || t->frames.empty())) {
            misuse("a local reference made on a thread that is not attached");
            return nullptr;
        }
        uint64_t id = nextId++;
        refs[id] = Ref{o, kind, kind == kLocal ? t : nullptr};
        hold(o);
        if (kind == kLocal) {
            t->frames.back().push_back(id);
            // Tests for equality, so the overflow is reported once as the count crosses the limit
            // and not again for each further local. The reference is still made.
            if (++t->liveLocals == FakeJavaVM::kLocalCapacity + 1)
                misuse("local reference table overflow: more than %zu live locals on one thread",
                       FakeJavaVM::kLocalCapacity);
        } else if (kind == kGlobal) {
            ++globals;
        }
        return handleOf(id);
    }
    void eraseRef(uint64_t id) {
        auto it = refs.find(id);
        if (it == refs.end()) return;
        // Copied out because erasing the entry ends its storage, while the kind, the owner and the
        // object are still needed below.
        Ref r = it->second;
        refs.erase(it);
        if (r.kind == kLocal && r.owner) --r.owner->liveLocals;
        if (r.kind == kGlobal) --globals;
        drop(r.obj);
    }
    // The object behind a handle for a call made on thread t; null (and a misuse) for a
    // handle that is not live there. A null handle gives null without a misuse.
    Object* resolve(jobject h, ThreadState* t, const char* fn) {
        if (!h) return nullptr;
        auto it = refs.find(idOf(h));
        // Real handles have their low four bits clear. Without that test 0x53 would shift down to
        // id 5 and pass for a live reference.
        if ((reinterpret_cast<uintptr_t>(h) & 15) != 0 || it == refs.end()) {
            misuse("%s: invalid or deleted reference %p", fn, static_cast<void*>(h));
            return nullptr;
        }
        // A local is refused on another thread even while it is alive; globals and Java-side
        // references pass.
        if (it->second.kind == kLocal && it->second.owner != t) {
            misuse("%s: local reference %p of another thread", fn, static_cast<void*>(h));
            return nullptr;
        }
        return it->second.obj;
    }
    // The same for readers that run outside any env (the fakes, tests): no thread check.
    Object* peek(jobject h) const {
        // Unlike resolve, an unknown handle gives null silently, so the readers built on this
        // return an empty value.
        if (!h) return nullptr;
        auto it = refs.find(idOf(h));
        return it == refs.end() ? nullptr : it->second.obj;
    }
    void popFrame(ThreadState* t) {
        // The ids are moved out first, as pop_back destroys the frame's vector. DeleteLocalRef
        // takes its id out of the frame, and eraseRef ignores an id that is already gone.
        std::vector<uint64_t> ids = std::move(t->frames.back());
        t->frames.pop_back();
        for (uint64_t id : ids) eraseRef(id);
    }

    // Records and logs the mistake, then returns; what the failed call gives back is up to the
    // caller. Text beyond 511 characters is cut off by the buffer.
    void misuse(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buf[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        misuses.push_back(buf);
        android::logPrint(android::LOG_ERROR, kTag, "JNI misuse: %s", buf);
    }

    Class* findClass(const std::string& name) const {
        auto it = classes.find(name);
        return it == classes.end() ? nullptr : it->second.get();
    }
    Class* defineClass(const std::string& name, const std::string& superName) {
        // Defining a name twice returns the first class unchanged, and the second superclass name
        // is ignored.
        if (Class* c = findClass(name)) return c;
        std::unique_ptr<Class> c(new Class());
        c->name = name;
        // The superclass is looked up right now, so it has to be defined earlier. An unknown name
        // leaves super null, and lookups then stop at this class.
        if (name != "java/lang/Object") c->super = findClass(superName.empty() ? "java/lang/Object" : superName);
        c->object = newObject(findClass("java/lang/Class"), kClassObject);
        c->object->ofClass = c.get();
        hold(c->object);  // classes are never unloaded
        Class* raw = c.get();
        classes[name] = std::move(c);
        return raw;
    }
    // True for the class itself and for its descendants; a null c gives false.
    static bool isA(const Class* c, const Class* base) {
        for (; c; c = c->super)
            if (c == base) return true;
        return false;
    }

    // Makes the exception pending on the thread; the C++ caller still has to return by itself. An
    // exception class nobody defined is created here under Throwable, so a test need not define
    // java/lang/RuntimeException before throwing it.
    void raise(ThreadState* t, const std::string& className, const std::string& message) {
        Class* c = findClass(className);
        if (!c) c = defineClass(className, "java/lang/Throwable");
        Object* e = newObject(c, kInstance);
        e->text = message;
        hold(e);
        // A newer exception replaces one that is still pending.
        drop(t->pending);
        t->pending = e;
    }

    // Also returns the state of a thread that has detached, so callers that care must look at
    // attached themselves.
    ThreadState* threadState() {
        auto it = threads.find(std::this_thread::get_id());
        return it == threads.end() ? nullptr : it->second.get();
    }
};

namespace {

typedef VmState Impl;

// One JNIEnv call: the VM's lock, the calling thread's state and the checks every call makes.
struct Call {
    // The declaration order matters: members are initialised in this order, and the lock needs d
    // to be set.
    Impl* d;
    ThreadState* t;
    std::unique_lock<std::recursive_mutex> lock;

    Call(JNIEnv* env, const char* fn, bool allowedWithPending = false)
        : d(env->impl_->vm), t(env->impl_), lock(d->mutex) {
        // These checks record a misuse but do not stop the call. Entry points that JNI permits
        // while an exception is pending, such as ExceptionCheck, DeleteLocalRef or PopLocalFrame,
        // pass allowedWithPending.
        if (!t->attached || t->id != std::this_thread::get_id())
            d->misuse("%s: the env belongs to another thread or its thread is detached", fn);
        if (t->pending && !allowedWithPending)
            d->misuse("%s called with a pending exception (%s: %s)", fn, t->pending->cls->name.c_str(),
                      t->pending->text.c_str());
    }
    Object* resolve(jobject h, const char* fn) { return d->resolve(h, t, fn); }
    jobject local(Object* o) { return d->newRef(t, o, kLocal); }
};

// Null means the caller must give up, with the misuse already recorded: resolve reports a dead
// handle, and the two checks here report a null or an array of another type.
Object* arrayOf(Call& c, jarray a, ObjKind kind, const char* fn) {
    Object* o = c.resolve(a, fn);
    if (!a) c.d->misuse("%s: null array", fn);
    if (o && o->kind != kind) {
        c.d->misuse("%s: not an array of the right kind", fn);
        return nullptr;
    }
    return o;
}

// An out-of-range region raises a Java exception, while a null buffer is a misuse. For size 4,
// start 2 and length 3 reach 5, so "2+3 of 4" is raised; start 4 with length 0 passes, even with a
// null buffer. Negative values are ruled out before the casts, so the sum is taken on values that
// fit.
template <class T>
bool regionOk(Call& c, std::size_t size, jsize start, jsize length, const T* buffer, const char* fn) {
    if (start < 0 || length < 0 || static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > size) {
        c.d->raise(c.t, "java/lang/ArrayIndexOutOfBoundsException",
                   std::to_string(start) + "+" + std::to_string(length) + " of " + std::to_string(size));
        return false;
    }
    if (length > 0 && !buffer) {
        c.d->misuse("%s: null buffer", fn);
        return false;
    }
    return true;
}

// The answer of a call that fails its checks: null, 0 or false, whichever member the caller reads.
jvalue zero() {
    jvalue v;
    std::memset(&v, 0, sizeof v);
    return v;
}

// The call of a Java method: checks, the arguments from the caller, the body in a frame of its
// own, and an object result handed back as a local of the caller's frame.
jvalue invoke(JNIEnv* env, const char* fn, jobject self, jmethodID mid, bool staticCall, char wanted,
              const jvalue* argArray, va_list* argList) {
    Call c(env, fn);
    Impl* d = c.d;
    if (!mid) {
        d->misuse("%s with a null method id", fn);
        return zero();
    }
    const Method* m = reinterpret_cast<const Method*>(mid);
    // Removed and replaced methods are still in this set, so an outdated id gets past here and
    // meets the clearer report below.
    if (!d->methods.count(m)) {
        d->misuse("%s with an unknown method id", fn);
        return zero();
    }
    std::string what = m->owner->name + "." + m->name + m->signature;
    if (m->removed) {
        d->misuse("%s: %s is no longer there", fn, what.c_str());
        return zero();
    }
    if (m->isStatic != staticCall) {
        d->misuse("%s: %s is %s", fn, what.c_str(), m->isStatic ? "static" : "an instance method");
        return zero();
    }
    // Arrays are objects to the caller: getScreenSize returns '[' and is called through
    // CallObjectMethod, which wants 'L'.
    char ret = m->returnKind == '[' ? 'L' : m->returnKind;
    if (ret != wanted) {
        d->misuse("%s: %s returns '%c'", fn, what.c_str(), m->returnKind);
        return zero();
    }
    Object* selfObj = c.resolve(self, fn);
    if (!selfObj) {
        if (!self) d->misuse("%s: null %s for %s", fn, staticCall ? "class" : "object", what.c_str());
        return zero();
    }
    // A static call passes the class object, so the class it stands for is the one to compare; an
    // instance call uses the object's own class. A subclass of the method's owner is accepted in
    // both cases.
    const Class* selfClass = staticCall ? (selfObj->kind == kClassObject ? selfObj->ofClass : nullptr) : selfObj->cls;
    if (!selfClass || !Impl::isA(selfClass, m->owner)) {
        d->misuse("%s: %s called on %s", fn, what.c_str(), selfClass ? selfClass->name.c_str() : "an object");
        return zero();
    }
    std::vector<jvalue> args(m->argKinds.size(), zero());
    for (std::size_t i = 0; i < m->argKinds.size(); ++i) {
        char k = m->argKinds[i];
        if (argArray) {
            args[i] = argArray[i];
        } else {
            // Variadic arguments arrive promoted, the small integer types and jboolean as int and
            // jfloat as double, so they have to be read with those types and narrowed. Reading
            // them as their own type would be undefined behaviour.
            switch (k) {
                case 'Z': args[i].z = static_cast<jboolean>(va_arg(*argList, int)); break;
                case 'B': args[i].b = static_cast<jbyte>(va_arg(*argList, int)); break;
                case 'C': args[i].c = static_cast<jchar>(va_arg(*argList, int)); break;
                case 'S': args[i].s = static_cast<jshort>(va_arg(*argList, int)); break;
                case 'I': args[i].i = va_arg(*argList, jint); break;
                case 'J': args[i].j = va_arg(*argList, jlong); break;
                case 'F': args[i].f = static_cast<jfloat>(va_arg(*argList, double)); break;
                case 'D': args[i].d = va_arg(*argList, double); break;
                default: args[i].l = va_arg(*argList, jobject); break;
            }
        }
        // A null object argument is fine. A dead or foreign handle ends the call before the body
        // runs, with the misuse recorded by resolve.
        if ((k == 'L' || k == '[') && args[i].l && !c.resolve(args[i].l, fn)) return zero();
    }
    MethodBody body = m->body;  // a body may replace its own method while it runs
    // Locals the body makes go into this frame and are freed by the popFrame below, as when a Java
    // method returns.
    c.t->frames.emplace_back();
    // The body runs without the VM's lock, so it can block, or wait for a thread that makes JNI
    // calls of its own, without stopping the whole VM.
    c.lock.unlock();
    jvalue result = body ? body(env, self, args.data()) : zero();
    c.lock.lock();
    Object* out = nullptr;
    if (ret == 'L' && result.l) {
        // Uses peek because the body may return a local or a Java-side reference; either will do.
        out = d->peek(result.l);
        if (!out) d->misuse("%s: %s returned an invalid reference", fn, what.c_str());
    }
    // The returned object may have no other reference than a local in the frame about to go.
    // Holding it first keeps it alive until it has a new local in the caller's frame, after which
    // the extra hold is dropped.
    d->hold(out);
    d->popFrame(c.t);
    if (ret == 'L') result.l = c.local(out);
    d->drop(out);
    return result;
}

jvalue invokeV(JNIEnv* env, const char* fn, jobject self, jmethodID mid, bool staticCall, char wanted, va_list args) {
    // On some platforms va_list is an array type, and as a parameter it turns into a pointer, so
    // &args would have the wrong type. A local copy has a proper address to pass on.
    va_list copy;
    va_copy(copy, args);
    jvalue v = invoke(env, fn, self, mid, staticCall, wanted, nullptr, &copy);
    va_end(copy);
    return v;
}

}  // namespace

// Reduces a JNI signature to kind letters: "(I[BII)V" gives "I[II" with return 'V', and "()[I"
// gives no arguments with return '['. An array of whatever depth or element type is a single '['.
// The outputs may be null, and they are written only when the whole signature is valid.
bool parseSignature(const std::string& signature, std::string* argKinds, char* returnKind) {
    std::string kinds;
    std::size_t i = 0, n = signature.size();
    if (n < 3 || signature[0] != '(') return false;
    ++i;
    // One type at i; false when malformed. Sets the kind letter.
    // One type at i: moves i past it and gives its kind letter; false when malformed.
    auto oneType = [&](char* kind, bool allowVoid) -> bool {
        bool array = false;
        while (i < n && signature[i] == '[') {
            array = true;
            ++i;
        }
        if (i >= n) return false;
        char ch = signature[i];
        if (ch == 'L') {
            // The class name runs to the semicolon, so its letters are not taken for types. "L;"
            // has an empty name and is refused.
            std::size_t semi = signature.find(';', i);
            if (semi == std::string::npos || semi == i + 1) return false;
            // For the other letters, the NUL test before strchr is needed because strchr also
            // finds the terminator of its string. Void passes only as a plain return type, never
            // as an array element.
            i = semi + 1;
        } else if (ch != '\0' && (std::strchr("ZBCSIJFD", ch) || (allowVoid && !array && ch == 'V'))) {
            ++i;
        } else {
            return false;
        }
        *kind = array ? '[' : ch;
        return true;
    };
    while (i < n && signature[i] != ')') {
        char k;
        if (!oneType(&k, false)) return false;
        kinds += k;
    }
    if (i >= n) return false;
    ++i;
    char r;
    // i has to stop exactly at the end, so trailing text as in "()VX" makes the signature
    // malformed.
    if (!oneType(&r, true) || i != n) return false;
    if (argKinds) *argKinds = kinds;
    if (returnKind) *returnKind = r;
    return true;
}

// ---- FakeJavaVM: the Java side ----------------------------------------------------------

FakeJavaVM::FakeJavaVM() : m_impl(new VmState()) {
    m_vm.impl_ = m_impl;
    m_impl->owner = this;
    m_impl->javaVM = &m_vm;
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    // java/lang/Class first, so every class object (its own too) has a class.
    std::unique_ptr<Class> classClass(new Class());
    // Class and Object need each other: defineClass looks up java/lang/Class for the new class
    // object, and Class itself descends from Object. So Class goes into the map bare, Object is
    // defined, and then Class gets its superclass and its own class object.
    classClass->name = "java/lang/Class";
    Class* cc = classClass.get();
    m_impl->classes["java/lang/Class"] = std::move(classClass);
    m_impl->defineClass("java/lang/Object", "");
    cc->super = m_impl->findClass("java/lang/Object");
    cc->object = m_impl->newObject(cc, kClassObject);
    cc->object->ofClass = cc;
    m_impl->hold(cc->object);
    m_impl->findClass("java/lang/Object")->object->cls = cc;
    m_impl->defineClass("java/lang/String", "java/lang/Object");
    m_impl->defineClass("java/lang/Throwable", "java/lang/Object");
}

FakeJavaVM::~FakeJavaVM() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
        // Copies the library never released are still owned by the VM and are freed here.
        for (auto& e : m_impl->utfHeld) std::free(const_cast<char*>(e.first));
        for (auto& e : m_impl->elementsHeld) std::free(e.first);
        // The objects are deleted straight from the set rather than through drop, which would
        // follow array elements into objects already deleted. The block ends before m_impl is
        // deleted because the lock's mutex lives inside it.
        for (Object* o : m_impl->objects) delete o;
        m_impl->objects.clear();
    }
    delete m_impl;
}

FakeJavaVM* FakeJavaVM::of(JNIEnv* env) { return env && env->impl_ ? env->impl_->vm->owner : nullptr; }

FakeJavaVM* FakeJavaVM::of(JavaVM* vm) { return vm && vm->impl_ ? vm->impl_->owner : nullptr; }

void FakeJavaVM::defineClass(const std::string& name, const std::string& superName) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    m_impl->defineClass(name, superName);
}

bool FakeJavaVM::hasClass(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    return m_impl->findClass(name) != nullptr;
}

// Fails, with a log line, for an undefined class, an empty name or a malformed signature.
// Otherwise the new method takes the place of one with the same name and signature.
bool FakeJavaVM::addMethod(const std::string& className, const std::string& name, const std::string& signature,
                           bool isStatic, MethodBody body) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Class* c = m_impl->findClass(className);
    std::unique_ptr<Method> m(new Method());
    if (!c || name.empty() || !parseSignature(signature, &m->argKinds, &m->returnKind)) {
        android::logPrint(android::LOG_ERROR, kTag, "cannot add %s.%s%s", className.c_str(), name.c_str(),
                          signature.c_str());
        return false;
    }
    // The old method is marked, not erased, so that an id the library cached is reported instead
    // of running outdated code.
    for (auto& old : c->methods)
        if (old->name == name && old->signature == signature) old->removed = true;
    m->owner = c;
    m->name = name;
    m->signature = signature;
    m->isStatic = isStatic;
    m->body = std::move(body);
    m_impl->methods.insert(m.get());
    c->methods.push_back(std::move(m));
    return true;
}

// An empty signature matches each overload of the name. Just this class is touched, so an
// inherited method stays, and the answer is false when nothing matched.
bool FakeJavaVM::removeMethod(const std::string& className, const std::string& name, const std::string& signature) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Class* c = m_impl->findClass(className);
    bool any = false;
    if (!c) return false;
    for (auto& m : c->methods) {
        if (!m->removed && m->name == name && (signature.empty() || m->signature == signature)) {
            m->removed = true;
            any = true;
        }
    }
    return any;
}

bool FakeJavaVM::hasMethod(const std::string& className, const std::string& name, const std::string& signature) const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    // Looks through the superclasses as a method lookup does, but does not tell static from
    // instance methods.
    for (const Class* c = m_impl->findClass(className); c; c = c->super)
        for (auto& m : c->methods)
            if (!m->removed && m->name == name && m->signature == signature) return true;
    return false;
}

// Ignored without a report when the class is not defined, so define it first.
void FakeJavaVM::declareNative(const std::string& className, const std::string& name, const std::string& signature) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    if (Class* c = m_impl->findClass(className)) c->declaredNatives.emplace_back(name, signature);
}

// The reference has no owner thread and belongs to no frame: it works on any thread and lives
// until releaseJavaRef. The same holds for the string and array makers below.
jobject FakeJavaVM::newJavaObject(const std::string& className) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Class* c = m_impl->findClass(className);
    if (!c) {
        android::logPrint(android::LOG_ERROR, kTag, "no class %s", className.c_str());
        return nullptr;
    }
    return m_impl->newRef(nullptr, m_impl->newObject(c, kInstance), kJavaSide);
}

jstring FakeJavaVM::newJavaString(const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Object* o = m_impl->newObject(m_impl->findClass("java/lang/String"), kString);
    o->text = text;
    return static_cast<jstring>(m_impl->newRef(nullptr, o, kJavaSide));
}

jbyteArray FakeJavaVM::newJavaByteArray(const std::vector<jbyte>& bytes) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    // Arrays have no class of their own here; they count as java/lang/Object, and kind tells them
    // apart.
    Object* o = m_impl->newObject(m_impl->findClass("java/lang/Object"), kByteArray);
    o->bytes = bytes;
    return static_cast<jbyteArray>(m_impl->newRef(nullptr, o, kJavaSide));
}

jintArray FakeJavaVM::newJavaIntArray(const std::vector<jint>& values) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Object* o = m_impl->newObject(m_impl->findClass("java/lang/Object"), kIntArray);
    o->ints = values;
    return static_cast<jintArray>(m_impl->newRef(nullptr, o, kJavaSide));
}

void FakeJavaVM::releaseJavaRef(jobject ref) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    auto it = m_impl->refs.find(Impl::idOf(ref));
    // Null, unknown and non-Java-side handles are ignored, so the library's own locals and globals
    // cannot be released this way.
    if (it != m_impl->refs.end() && it->second.kind == kJavaSide) m_impl->eraseRef(it->first);
}

// Ties C++ data to an object; it is destroyed with the object or when another payload is set. The
// raw pointer from payload() therefore lasts no longer than that.
void FakeJavaVM::setPayload(jobject obj, std::shared_ptr<void> payload) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    if (Object* o = m_impl->peek(obj)) o->payload = std::move(payload);
}

void* FakeJavaVM::payload(jobject obj) const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Object* o = m_impl->peek(obj);
    return o ? o->payload.get() : nullptr;
}

std::string FakeJavaVM::stringValue(jobject str) const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Object* o = m_impl->peek(str);
    // Null, a dead handle and an object that is not a string all read as empty, just like a string
    // that is empty.
    return o && o->kind == kString ? o->text : std::string();
}

std::vector<jbyte> FakeJavaVM::byteArrayValue(jobject array) const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Object* o = m_impl->peek(array);
    return o && o->kind == kByteArray ? o->bytes : std::vector<jbyte>();
}

std::vector<jint> FakeJavaVM::intArrayValue(jobject array) const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Object* o = m_impl->peek(array);
    return o && o->kind == kIntArray ? o->ints : std::vector<jint>();
}

std::string FakeJavaVM::classNameOf(jobject obj) const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Object* o = m_impl->peek(obj);
    if (!o) return std::string();
    // For a class object this is the name of the class it stands for, not java/lang/Class.
    return o->kind == kClassObject ? o->ofClass->name : o->cls->name;
}

void FakeJavaVM::throwNew(JNIEnv* env, const std::string& className, const std::string& message) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    m_impl->raise(env->impl_, className, message);
}

// Looks at the calling thread alone and leaves the exception pending. A throwing makeCurrent reads
// as "java/lang/RuntimeException: makeCurrent failed"; with nothing pending the text is empty.
std::string FakeJavaVM::pendingException() const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    ThreadState* t = m_impl->threadState();
    if (!t || !t->pending) return std::string();
    return t->pending->cls->name + ": " + t->pending->text;
}

std::vector<NativeEntry> FakeJavaVM::registeredNatives(const std::string& className) const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    Class* c = m_impl->findClass(className);
    return c ? c->natives : std::vector<NativeEntry>();
}

std::vector<std::string> FakeJavaVM::registrationLog() const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    return m_impl->registrationLog;
}

// Finds the registered native and opens the frame it will run in. A null return means that no
// frame was opened, so nativeEnd must be called only after a success. The lock ends with this
// function, so the native itself runs without it.
void* FakeJavaVM::nativeBegin(JNIEnv* env, jobject self, const char* className, const char* name,
                              const char* argKinds, char returnKind, jobject* localSelf) {
    Call c(env, "callNative");
    Class* cls = m_impl->findClass(className ? className : "");
    const NativeEntry* found = nullptr;
    std::string kinds;
    char ret = 'V';
    if (cls) {
        for (const NativeEntry& e : cls->natives) {
            if (e.name != (name ? name : "")) continue;
            // Kept even when the arguments differ: if no overload fits, the last one of that name
            // supplies the signature for the misuse text below, instead of the link error for an
            // unknown name.
            found = &e;
            parseSignature(e.signature, &kinds, &ret);
            // The C++ side passes arrays as plain object handles, so '[' is folded into 'L' before
            // comparing: "(I[BII)V" becomes "ILII".
            for (char& k : kinds)
                if (k == '[') k = 'L';
            if (ret == '[') ret = 'L';
            if (kinds == argKinds) break;  // the overload the C++ call fits
        }
    }
    if (!found) {
        m_impl->raise(c.t, "java/lang/UnsatisfiedLinkError",
                      std::string(className ? className : "") + "." + (name ? name : ""));
        return nullptr;
    }
    if (kinds != argKinds || ret != returnKind) {
        m_impl->misuse("callNative %s.%s%s: the call passes (%s)%c", className, name, found->signature.c_str(),
                       argKinds, returnKind);
        return nullptr;
    }
    Object* selfObj = c.resolve(self, "callNative");
    // The frame is opened before self gets its local, so that local is freed together with the
    // native's others.
    c.t->frames.emplace_back();
    *localSelf = c.local(selfObj);
    return found->fnPtr;
}

// Gives the object a local in the calling thread's innermost frame. Null stays null.
jobject FakeJavaVM::localize(JNIEnv* env, jobject ref) {
    Call c(env, "callNative", true);
    return c.local(c.resolve(ref, "callNative"));
}

jobject FakeJavaVM::nativeEnd(JNIEnv* env, jobject result) {
    // Frees the native's locals and carries the result over to the frame below. PopLocalFrame is
    // allowed while an exception is pending, so one thrown by the native stays for the caller to
    // see.
    return env->PopLocalFrame(result);
}

std::size_t FakeJavaVM::liveLocalRefs() const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    std::size_t n = 0;
    // A detached thread adds 0, as detaching empties its frames.
    for (auto& t : m_impl->threads) n += t.second->liveLocals;
    return n;
}

std::size_t FakeJavaVM::liveGlobalRefs() const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    return m_impl->globals;
}

std::size_t FakeJavaVM::utfCharsHeld() const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    return m_impl->utfHeld.size();
}

std::size_t FakeJavaVM::arrayElementsHeld() const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    return m_impl->elementsHeld.size();
}

std::size_t FakeJavaVM::attachedThreads() const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    std::size_t n = 0;
    for (auto& t : m_impl->threads) n += t.second->attached ? 1 : 0;
    return n;
}

std::vector<std::string> FakeJavaVM::misuses() const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    return m_impl->misuses;
}

void FakeJavaVM::clearMisuses() {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    m_impl->misuses.clear();
}

std::vector<std::string> FakeJavaVM::fatalErrors() const {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    return m_impl->fatals;
}

// An empty handler brings back the abort in JNIEnv::FatalError.
void FakeJavaVM::setFatalHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard<std::recursive_mutex> lock(m_impl->mutex);
    m_impl->fatalHandler = std::move(handler);
}

}  // namespace fakejvm

// ---- JavaVM ---------------------------------------------------------------------------------

using fakejvm::Call;
using fakejvm::Object;
using fakejvm::ThreadState;
using fakejvm::VmState;

namespace {

bool knownVersion(jint version) {
    return version == JNI_VERSION_1_1 || version == JNI_VERSION_1_2 || version == JNI_VERSION_1_4 ||
           version == JNI_VERSION_1_6;
}

}  // namespace

jint JavaVM::GetEnv(void** env, jint version) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    // The output is cleared first, so a failed call leaves null rather than an old pointer. The
    // version is checked before the attachment.
    if (env) *env = nullptr;
    if (!knownVersion(version)) return JNI_EVERSION;
    ThreadState* t = impl_->threadState();
    if (!t || !t->attached) return JNI_EDETACHED;
    if (env) *env = &t->env;
    return JNI_OK;
}

// Attaching an attached thread changes nothing and gives the same env again. The env keeps its
// address because each ThreadState is allocated on its own, whatever the map does.
jint JavaVM::AttachCurrentThread(JNIEnv** env, void* /*args*/) {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    std::unique_ptr<ThreadState>& slot = impl_->threads[std::this_thread::get_id()];
    if (!slot) {
        slot.reset(new ThreadState());
        slot->vm = impl_;
        slot->id = std::this_thread::get_id();
        slot->env.impl_ = slot.get();
    }
    if (!slot->attached) {
        slot->attached = true;
        // Starts with the one base frame, which holds the locals made outside any call and which
        // PopLocalFrame refuses to pop.
        slot->frames.assign(1, std::vector<uint64_t>());
    }
    if (env) *env = &slot->env;
    return JNI_OK;
}

jint JavaVM::DetachCurrentThread() {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    ThreadState* t = impl_->threadState();
    if (!t || !t->attached) {
        impl_->misuse("DetachCurrentThread on a thread that is not attached");
        return JNI_EDETACHED;
    }
    // Detaching frees what the thread still holds, as a VM does.
    while (!t->frames.empty()) impl_->popFrame(t);
    // The exception has its own hold, apart from the frames, so it is dropped separately. The
    // state itself stays in the map, marked as detached.
    impl_->drop(t->pending);
    t->pending = nullptr;
    t->attached = false;
    return JNI_OK;
}

// ---- JNIEnv ---------------------------------------------------------------------------------

jint JNIEnv::GetVersion() {
    Call c(this, "GetVersion");
    return JNI_VERSION_1_6;
}

jclass JNIEnv::FindClass(const char* name) {
    Call c(this, "FindClass");
    if (!name) {
        c.d->misuse("FindClass with a null name");
        return nullptr;
    }
    fakejvm::Class* cls = c.d->findClass(name);
    // An unknown class leaves NoClassDefFoundError pending as well as returning null, so the
    // caller has to clear it before most other calls.
    if (!cls) {
        c.d->raise(c.t, "java/lang/NoClassDefFoundError", name);
        return nullptr;
    }
    return static_cast<jclass>(c.local(cls->object));
}

jclass JNIEnv::GetObjectClass(jobject obj) {
    Call c(this, "GetObjectClass");
    Object* o = c.resolve(obj, "GetObjectClass");
    if (!o) {
        if (!obj) c.d->misuse("GetObjectClass of null");
        return nullptr;
    }
    // For an array this is the class object of java/lang/Object, the class the array makers give
    // it.
    return static_cast<jclass>(c.local(o->cls->object));
}

jboolean JNIEnv::IsSameObject(jobject a, jobject b) {
    Call c(this, "IsSameObject", true);
    // Compares objects, not handles: a local and a global of one object are the same, and so are
    // two nulls.
    return c.resolve(a, "IsSameObject") == c.resolve(b, "IsSameObject") ? JNI_TRUE : JNI_FALSE;
}

// Works in two passes: the whole table is checked before any entry is stored, so a refused table
// leaves the earlier registrations as they were. A bad entry raises NoSuchMethodError and returns
// JNI_ERR.
jint JNIEnv::RegisterNatives(jclass clazz, const JNINativeMethod* methods, jint count) {
    Call c(this, "RegisterNatives");
    Object* o = c.resolve(clazz, "RegisterNatives");
    if (!o || o->kind != fakejvm::kClassObject || count < 0 || (count > 0 && !methods)) {
        c.d->misuse("RegisterNatives with a bad class or table");
        return JNI_ERR;
    }
    fakejvm::Class* cls = o->ofClass;
    for (jint i = 0; i < count; ++i) {
        const JNINativeMethod& m = methods[i];
        // Starts true for a class without declared natives, which switches the declaration check
        // off.
        bool declared = cls->declaredNatives.empty();
        for (auto& d : cls->declaredNatives)
            if (m.name && m.signature && d.first == m.name && d.second == m.signature) declared = true;
        if (!m.name || !m.signature || !m.fnPtr || !fakejvm::parseSignature(m.signature, nullptr, nullptr) ||
            !declared) {
            c.d->raise(c.t, "java/lang/NoSuchMethodError",
                       cls->name + "." + (m.name ? m.name : "(null)") + (m.signature ? m.signature : "(null)"));
            return JNI_ERR;
        }
    }
    for (jint i = 0; i < count; ++i) {
        fakejvm::NativeEntry e{methods[i].name, methods[i].signature, methods[i].fnPtr};
        bool replaced = false;
        // Registering a pair again replaces its function in place, so a native appears once
        // however often the library loads.
        for (auto& old : cls->natives) {
            if (old.name == e.name && old.signature == e.signature) {
                old = e;
                replaced = true;
            }
        }
        if (!replaced) cls->natives.push_back(e);
    }
    c.d->registrationLog.push_back("register " + cls->name + " " + std::to_string(count));
    return JNI_OK;
}

jint JNIEnv::UnregisterNatives(jclass clazz) {
    Call c(this, "UnregisterNatives");
    Object* o = c.resolve(clazz, "UnregisterNatives");
    if (!o || o->kind != fakejvm::kClassObject) {
        c.d->misuse("UnregisterNatives with a bad class");
        return JNI_ERR;
    }
    // Calls to the natives now end in UnsatisfiedLinkError. The declarations stay, so a later
    // registration is checked as before.
    o->ofClass->natives.clear();
    c.d->registrationLog.push_back("unregister " + o->ofClass->name);
    return JNI_OK;
}

void JNIEnv::FatalError(const char* message) {
    std::function<void(const std::string&)> handler;
    std::string text = message ? message : "";
    {
        // The handler is copied under the lock and called after it is released, so it can use the
        // VM freely, even by waiting for another thread.
        Call c(this, "FatalError", true);
        c.d->fatals.push_back(text);
        handler = c.d->fatalHandler;
    }
    android::logPrint(android::LOG_FATAL, fakejvm::kTag, "JNI FatalError called: %s", text.c_str());
    // With a handler set, FatalError returns to its caller, unlike in a real VM, so a test can go
    // on and read fatalErrors().
    if (handler) {
        handler(text);
        return;
    }
    std::abort();
}

jboolean JNIEnv::ExceptionCheck() {
    Call c(this, "ExceptionCheck", true);
    return c.t->pending ? JNI_TRUE : JNI_FALSE;
}

jthrowable JNIEnv::ExceptionOccurred() {
    Call c(this, "ExceptionOccurred", true);
    // Makes a new local each time and leaves the exception pending; ExceptionClear is still
    // needed. Without an exception it returns null.
    return static_cast<jthrowable>(c.local(c.t->pending));
}

void JNIEnv::ExceptionClear() {
    Call c(this, "ExceptionClear", true);
    c.d->drop(c.t->pending);
    c.t->pending = nullptr;
}

void JNIEnv::ExceptionDescribe() {
    Call c(this, "ExceptionDescribe", true);
    if (!c.t->pending) return;
    android::logPrint(android::LOG_WARN, fakejvm::kTag, "exception %s: %s", c.t->pending->cls->name.c_str(),
                      c.t->pending->text.c_str());
    // Describing also clears the exception, so ExceptionCheck is false afterwards.
    c.d->drop(c.t->pending);
    c.t->pending = nullptr;
}

jobject JNIEnv::NewGlobalRef(jobject obj) {
    Call c(this, "NewGlobalRef");
    // Null or a dead handle gives null and makes no global. The new global has its own id, apart
    // from the handle it was made from.
    return c.d->newRef(c.t, c.resolve(obj, "NewGlobalRef"), fakejvm::kGlobal);
}

void JNIEnv::DeleteGlobalRef(jobject globalRef) {
    Call c(this, "DeleteGlobalRef", true);
    if (!globalRef) return;
    auto it = c.d->refs.find(VmState::idOf(globalRef));
    // The kind is checked too, so passing a local or a Java-side handle is reported and deletes
    // nothing.
    if (it == c.d->refs.end() || it->second.kind != fakejvm::kGlobal) {
        c.d->misuse("DeleteGlobalRef of %s", it == c.d->refs.end() ? "an invalid or deleted reference"
                                                                   : "a reference that is not global");
        return;
    }
    c.d->eraseRef(it->first);
}

jobject JNIEnv::NewLocalRef(jobject obj) {
    Call c(this, "NewLocalRef");
    return c.local(c.resolve(obj, "NewLocalRef"));
}

void JNIEnv::DeleteLocalRef(jobject localRef) {
    Call c(this, "DeleteLocalRef", true);
    if (!localRef) return;
    uint64_t id = VmState::idOf(localRef);
    auto it = c.d->refs.find(id);
    if (it == c.d->refs.end() || it->second.kind != fakejvm::kLocal || it->second.owner != c.t) {
        c.d->misuse("DeleteLocalRef of %s", it == c.d->refs.end()         ? "an invalid or deleted reference"
                                            : it->second.kind != fakejvm::kLocal ? "a reference that is not local"
                                                                                 : "another thread's local");
        return;
    }
    // Searches from the innermost frame outwards, since recent locals are the likeliest to be
    // deleted, though one of an outer frame may be deleted too. The id leaves its frame as well as
    // the table.
    for (auto f = c.t->frames.rbegin(); f != c.t->frames.rend(); ++f) {
        for (auto r = f->begin(); r != f->end(); ++r) {
            if (*r == id) {
                f->erase(r);
                c.d->eraseRef(id);
                return;
            }
        }
    }
}

// The capacity is only checked for a negative value; the limit on locals is the one newRef applies
// to the whole thread.
jint JNIEnv::PushLocalFrame(jint capacity) {
    Call c(this, "PushLocalFrame", true);
    if (capacity < 0) return JNI_ERR;
    c.t->frames.emplace_back();
    return JNI_OK;
}

jobject JNIEnv::PopLocalFrame(jobject result) {
    Call c(this, "PopLocalFrame", true);
    // Frame 0 is the thread's base, so one frame left means there is no push to match.
    if (c.t->frames.size() <= 1) {
        c.d->misuse("PopLocalFrame without a PushLocalFrame");
        return nullptr;
    }
    // The result may live in the frame being popped, so it is held across the pop and then given a
    // new local in the frame below. The old handle is dead afterwards if it was a local of that
    // frame.
    Object* keep = c.resolve(result, "PopLocalFrame");
    c.d->hold(keep);
    c.d->popFrame(c.t);
    jobject out = c.local(keep);
    c.d->drop(keep);
    return out;
}

// Walks from the class up through its superclasses, so an overriding method is found before the
// inherited one. Static and instance methods never match each other; a failed lookup raises
// NoSuchMethodError and returns null.
static jmethodID lookupMethod(JNIEnv* env, jclass clazz, const char* name, const char* signature, bool isStatic) {
    const char* fn = isStatic ? "GetStaticMethodID" : "GetMethodID";
    Call c(env, fn);
    Object* o = c.resolve(clazz, fn);
    if (!o || o->kind != fakejvm::kClassObject || !name || !signature) {
        c.d->misuse("%s with a bad class, name or signature", fn);
        return nullptr;
    }
    for (fakejvm::Class* cls = o->ofClass; cls; cls = cls->super)
        for (auto& m : cls->methods)
            if (!m->removed && m->isStatic == isStatic && m->name == name && m->signature == signature)
                return reinterpret_cast<jmethodID>(m.get());
    c.d->raise(c.t, "java/lang/NoSuchMethodError", o->ofClass->name + "." + name + signature);
    return nullptr;
}

jmethodID JNIEnv::GetMethodID(jclass clazz, const char* name, const char* signature) {
    return lookupMethod(this, clazz, name, signature, false);
}

jmethodID JNIEnv::GetStaticMethodID(jclass clazz, const char* name, const char* signature) {
    return lookupMethod(this, clazz, name, signature, true);
}

// Each use defines one variadic call. letter is the kind invoke compares with the method's return
// type, and field is the jvalue member that kind fills: for Int these are 'I' and i. #Prefix and
// #Type build the name shown in misuse texts.
#define ZV_CALL_VARIANTS(Type, Result, letter, field, Prefix, SelfType, isStatic)                              \
    Result JNIEnv::Call##Prefix##Type##Method(SelfType self, jmethodID method, ...) {                          \
        va_list args;                                                                                          \
        va_start(args, method);                                                                                \
        jvalue v = fakejvm::invoke(this, "Call" #Prefix #Type "Method", self, method, isStatic, letter, nullptr, \
                                   &args);                                                                     \
        va_end(args);                                                                                          \
        return static_cast<Result>(v.field);                                                                   \
    }

// The same for a caller that already has a va_list; invokeV works on a copy, so the caller still
// ends its own.
#define ZV_CALL_VARIANTS_V(Type, Result, letter, field, Prefix, SelfType, isStatic)                       \
    Result JNIEnv::Call##Prefix##Type##MethodV(SelfType self, jmethodID method, va_list args) {           \
        jvalue v = fakejvm::invokeV(this, "Call" #Prefix #Type "MethodV", self, method, isStatic, letter, args); \
        return static_cast<Result>(v.field);                                                              \
    }

ZV_CALL_VARIANTS(Boolean, jboolean, 'Z', z, , jobject, false)
ZV_CALL_VARIANTS(Int, jint, 'I', i, , jobject, false)
ZV_CALL_VARIANTS(Long, jlong, 'J', j, , jobject, false)
ZV_CALL_VARIANTS(Float, jfloat, 'F', f, , jobject, false)
ZV_CALL_VARIANTS(Double, jdouble, 'D', d, , jobject, false)
ZV_CALL_VARIANTS(Object, jobject, 'L', l, , jobject, false)
ZV_CALL_VARIANTS_V(Boolean, jboolean, 'Z', z, , jobject, false)
ZV_CALL_VARIANTS_V(Int, jint, 'I', i, , jobject, false)
ZV_CALL_VARIANTS_V(Object, jobject, 'L', l, , jobject, false)
ZV_CALL_VARIANTS(Boolean, jboolean, 'Z', z, Static, jclass, true)
ZV_CALL_VARIANTS(Int, jint, 'I', i, Static, jclass, true)
ZV_CALL_VARIANTS(Long, jlong, 'J', j, Static, jclass, true)
ZV_CALL_VARIANTS(Float, jfloat, 'F', f, Static, jclass, true)
ZV_CALL_VARIANTS(Double, jdouble, 'D', d, Static, jclass, true)
ZV_CALL_VARIANTS(Object, jobject, 'L', l, Static, jclass, true)
ZV_CALL_VARIANTS_V(Boolean, jboolean, 'Z', z, Static, jclass, true)
ZV_CALL_VARIANTS_V(Int, jint, 'I', i, Static, jclass, true)
ZV_CALL_VARIANTS_V(Object, jobject, 'L', l, Static, jclass, true)

#undef ZV_CALL_VARIANTS
#undef ZV_CALL_VARIANTS_V

void JNIEnv::CallVoidMethod(jobject self, jmethodID method, ...) {
    // Void has no jvalue member to return, so these forms are written out by hand.
    va_list args;
    va_start(args, method);
    fakejvm::invoke(this, "CallVoidMethod", self, method, false, 'V', nullptr, &args);
    va_end(args);
}

void JNIEnv::CallVoidMethodV(jobject self, jmethodID method, va_list args) {
    fakejvm::invokeV(this, "CallVoidMethodV", self, method, false, 'V', args);
}

void JNIEnv::CallStaticVoidMethod(jclass clazz, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    fakejvm::invoke(this, "CallStaticVoidMethod", clazz, method, true, 'V', nullptr, &args);
    va_end(args);
}

void JNIEnv::CallStaticVoidMethodV(jclass clazz, jmethodID method, va_list args) {
    fakejvm::invokeV(this, "CallStaticVoidMethodV", clazz, method, true, 'V', args);
}

jstring JNIEnv::NewStringUTF(const char* bytes) {
    Call c(this, "NewStringUTF");
    // Null in gives null out, without an exception or a misuse.
    if (!bytes) return nullptr;
    Object* o = c.d->newObject(c.d->findClass("java/lang/String"), fakejvm::kString);
    o->text = bytes;
    return static_cast<jstring>(c.local(o));
}

namespace {

// Reports a null or an object of another kind and returns null for both, as well as for a dead
// handle, which resolve has already reported.
Object* stringOf(Call& c, jstring str, const char* fn) {
    Object* o = c.resolve(str, fn);
    if (!str) c.d->misuse("%s of a null string", fn);
    if (o && o->kind != fakejvm::kString) {
        c.d->misuse("%s of an object that is not a string", fn);
        return nullptr;
    }
    return o;
}

}  // namespace

jsize JNIEnv::GetStringUTFLength(jstring str) {
    Call c(this, "GetStringUTFLength");
    Object* o = stringOf(c, str, "GetStringUTFLength");
    // Counts the stored bytes, without a terminator, and not characters: a string holding one
    // two-byte UTF-8 letter has length 2.
    return o ? static_cast<jsize>(o->text.size()) : 0;
}

const char* JNIEnv::GetStringUTFChars(jstring str, jboolean* isCopy) {
    Call c(this, "GetStringUTFChars");
    Object* o = stringOf(c, str, "GetStringUTFChars");
    if (!o) return nullptr;
    // Each call hands out its own terminated copy, which the library must give back through
    // ReleaseStringUTFChars. utfCharsHeld counts those still out.
    char* copy = static_cast<char*>(std::malloc(o->text.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, o->text.c_str(), o->text.size() + 1);
    c.d->utfHeld[copy] = o;
    c.d->hold(o);
    if (isCopy) *isCopy = JNI_TRUE;
    return copy;
}

void JNIEnv::ReleaseStringUTFChars(jstring str, const char* chars) {
    Call c(this, "ReleaseStringUTFChars", true);
    auto it = c.d->utfHeld.find(chars);
    if (it == c.d->utfHeld.end()) {
        c.d->misuse("ReleaseStringUTFChars of characters the VM did not hand out");
        return;
    }
    // The string serves just as a check here. The characters are known by their pointer, so even
    // with the wrong string the copy is freed and the string it came from is dropped.
    Object* o = stringOf(c, str, "ReleaseStringUTFChars");
    if (o && o != it->second) c.d->misuse("ReleaseStringUTFChars with another string than the one read");
    Object* held = it->second;
    c.d->utfHeld.erase(it);
    std::free(const_cast<char*>(chars));
    c.d->drop(held);
}

jsize JNIEnv::GetArrayLength(jarray array) {
    Call c(this, "GetArrayLength");
    Object* o = c.resolve(array, "GetArrayLength");
    if (!array) c.d->misuse("GetArrayLength of null");
    if (!o) return 0;
    switch (o->kind) {
        case fakejvm::kByteArray: return static_cast<jsize>(o->bytes.size());
        case fakejvm::kIntArray: return static_cast<jsize>(o->ints.size());
        case fakejvm::kFloatArray: return static_cast<jsize>(o->floats.size());
        case fakejvm::kObjectArray: return static_cast<jsize>(o->elements.size());
        default: c.d->misuse("GetArrayLength of an object that is not an array"); return 0;
    }
}

namespace {

// Elements start as zero or null. A negative length raises NegativeArraySizeException and returns
// null, which c.local then passes on as a null handle.
Object* newArray(Call& c, jsize length, fakejvm::ObjKind kind) {
    if (length < 0) {
        c.d->raise(c.t, "java/lang/NegativeArraySizeException", std::to_string(length));
        return nullptr;
    }
    Object* o = c.d->newObject(c.d->findClass("java/lang/Object"), kind);
    std::size_t n = static_cast<std::size_t>(length);
    if (kind == fakejvm::kByteArray) o->bytes.assign(n, 0);
    if (kind == fakejvm::kIntArray) o->ints.assign(n, 0);
    if (kind == fakejvm::kFloatArray) o->floats.assign(n, 0.0f);
    if (kind == fakejvm::kObjectArray) o->elements.assign(n, nullptr);
    return o;
}

}  // namespace

// Defines the creation, read and write functions for one element type; member is the vector in
// Object that stores it. regionOk runs before either memcpy, so a refused region copies nothing at
// all, not even the part that would fit.
#define ZV_PRIMITIVE_ARRAY(Type, ArrayType, jtype, kind, member)                                           \
    ArrayType JNIEnv::New##Type##Array(jsize length) {                                                     \
        Call c(this, "New" #Type "Array");                                                                  \
        return static_cast<ArrayType>(c.local(newArray(c, length, fakejvm::kind)));                         \
    }                                                                                                       \
    void JNIEnv::Get##Type##ArrayRegion(ArrayType array, jsize start, jsize length, jtype* buffer) {       \
        Call c(this, "Get" #Type "ArrayRegion");                                                            \
        Object* o = fakejvm::arrayOf(c, array, fakejvm::kind, "Get" #Type "ArrayRegion");                   \
        if (!o || !fakejvm::regionOk(c, o->member.size(), start, length, buffer, "Get" #Type "ArrayRegion")) \
            return;                                                                                         \
        if (length > 0) std::memcpy(buffer, o->member.data() + start, sizeof(jtype) * length);              \
    }                                                                                                       \
    void JNIEnv::Set##Type##ArrayRegion(ArrayType array, jsize start, jsize length, const jtype* buffer) { \
        Call c(this, "Set" #Type "ArrayRegion");                                                            \
        Object* o = fakejvm::arrayOf(c, array, fakejvm::kind, "Set" #Type "ArrayRegion");                   \
        if (!o || !fakejvm::regionOk(c, o->member.size(), start, length, buffer, "Set" #Type "ArrayRegion")) \
            return;                                                                                         \
        if (length > 0) std::memcpy(o->member.data() + start, buffer, sizeof(jtype) * length);              \
    }

ZV_PRIMITIVE_ARRAY(Byte, jbyteArray, jbyte, kByteArray, bytes)
ZV_PRIMITIVE_ARRAY(Int, jintArray, jint, kIntArray, ints)
ZV_PRIMITIVE_ARRAY(Float, jfloatArray, jfloat, kFloatArray, floats)
#undef ZV_PRIMITIVE_ARRAY

jbyte* JNIEnv::GetByteArrayElements(jbyteArray array, jboolean* isCopy) {
    Call c(this, "GetByteArrayElements");
    Object* o = fakejvm::arrayOf(c, array, fakejvm::kByteArray, "GetByteArrayElements");
    if (!o) return nullptr;
    // The extra byte keeps an empty array from asking malloc for 0 bytes, which may return null
    // and look like a failure.
    jbyte* copy = static_cast<jbyte*>(std::malloc(o->bytes.size() + 1));
    if (!copy) return nullptr;
    if (!o->bytes.empty()) std::memcpy(copy, o->bytes.data(), o->bytes.size());
    c.d->elementsHeld[copy] = o;
    c.d->hold(o);
    if (isCopy) *isCopy = JNI_TRUE;
    return copy;
}

// Mode 0 writes the copy back and frees it, JNI_COMMIT writes it back and keeps it, and JNI_ABORT
// frees it without writing. After a commit the same pointer still needs a later release with one
// of the other two.
void JNIEnv::ReleaseByteArrayElements(jbyteArray array, jbyte* elements, jint mode) {
    Call c(this, "ReleaseByteArrayElements", true);
    auto it = c.d->elementsHeld.find(elements);
    if (it == c.d->elementsHeld.end()) {
        c.d->misuse("ReleaseByteArrayElements of elements the VM did not hand out");
        return;
    }
    Object* o = it->second;
    // A different array is only reported; the data still goes to the array the copy came from.
    if (c.resolve(array, "ReleaseByteArrayElements") != o)
        c.d->misuse("ReleaseByteArrayElements with another array than the one read");
    if (mode != 0 && mode != JNI_COMMIT && mode != JNI_ABORT) {
        // An unknown mode leaves the copy held, so it can still be released properly.
        c.d->misuse("ReleaseByteArrayElements with mode %d", mode);
        return;
    }
    if (mode != JNI_ABORT && !o->bytes.empty()) std::memcpy(o->bytes.data(), elements, o->bytes.size());
    if (mode == JNI_COMMIT) return;
    c.d->elementsHeld.erase(it);
    std::free(elements);
    c.d->drop(o);
}

jobjectArray JNIEnv::NewObjectArray(jsize length, jclass elementClass, jobject initial) {
    Call c(this, "NewObjectArray");
    Object* cls = c.resolve(elementClass, "NewObjectArray");
    if (!cls || cls->kind != fakejvm::kClassObject) {
        c.d->misuse("NewObjectArray with a bad element class");
        return nullptr;
    }
    Object* init = c.resolve(initial, "NewObjectArray");
    Object* o = newArray(c, length, fakejvm::kObjectArray);
    if (!o) return nullptr;
    // Every slot has its own hold on the initial object: length 3 adds 3 to its count. A null
    // initial value adds none.
    for (Object*& e : o->elements) {
        e = init;
        c.d->hold(init);
    }
    return static_cast<jobjectArray>(c.local(o));
}

jobject JNIEnv::GetObjectArrayElement(jobjectArray array, jsize index) {
    Call c(this, "GetObjectArrayElement");
    Object* o = fakejvm::arrayOf(c, array, fakejvm::kObjectArray, "GetObjectArrayElement");
    if (!o) return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= o->elements.size()) {
        c.d->raise(c.t, "java/lang/ArrayIndexOutOfBoundsException", std::to_string(index));
        return nullptr;
    }
    // Each read makes a new local, so a loop over a long array has to delete them to stay below
    // the limit. A null element gives null with no exception, unlike a bad index.
    return c.local(o->elements[static_cast<std::size_t>(index)]);
}

void JNIEnv::SetObjectArrayElement(jobjectArray array, jsize index, jobject value) {
    Call c(this, "SetObjectArrayElement");
    Object* o = fakejvm::arrayOf(c, array, fakejvm::kObjectArray, "SetObjectArrayElement");
    if (!o) return;
    if (index < 0 || static_cast<std::size_t>(index) >= o->elements.size()) {
        c.d->raise(c.t, "java/lang/ArrayIndexOutOfBoundsException", std::to_string(index));
        return;
    }
    Object* v = c.resolve(value, "SetObjectArrayElement");
    // The new value is held before the old one is dropped, so storing the object a slot already
    // has raises its count by one and lowers it again. Null empties the slot.
    c.d->hold(v);
    Object*& slot = o->elements[static_cast<std::size_t>(index)];
    c.d->drop(slot);
    slot = v;
}

jint JNIEnv::GetJavaVM(JavaVM** vm) {
    Call c(this, "GetJavaVM", true);
    if (vm) *vm = c.d->javaVM;
    return JNI_OK;
}
