#pragma once
// The 2D engine's reference-counted object. A new object holds one reference (its creator's);
// `release` of the last one deletes it. `autorelease` hands that reference to the
// autorelease pool, which releases it when the pool is cleared (once a frame).
// An object that has been pushed to Lua carries the reference id of its proxy; its
// destructor has the script engine cut that proxy loose, so Lua never keeps a dead pointer.
// Main thread only: the count is not atomic.

namespace e2d {

class Ref {
public:
    void retain();
    // Releasing an object whose count is already zero asserts and does nothing.
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_referenceCount; }

    virtual ~Ref();

    // Reference id of this object's Lua proxy: 0 until its first push, then written by the
    // registry that pushes it.
    int m_luaID = 0;

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    unsigned m_referenceCount = 1;
};

// The pool that `autorelease` fills. One per process; the director clears it every frame.
class AutoreleasePool {
public:
    // The pool, made on first use.
    static AutoreleasePool* getInstance();
    // Makes the pool when there is none (the application host does at its start).
    static void createInstance();
    // Releases what the pool holds and deletes it; the next getInstance makes a new one.
    static void destroyInstance();
    static bool hasInstance();

    void addObject(Ref* object);
    // Releases every object once, in the order they were added, and empties the pool. An
    // object autoreleased while the pool is being cleared waits for the next clear.
    void clear();
    unsigned size() const;

private:
    AutoreleasePool() = default;
    struct Impl;
    Impl* impl();
    const Impl* impl() const;
    Impl* m_impl = nullptr;
};

}  // namespace e2d
