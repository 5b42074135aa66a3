#pragma once
// The 2D engine's reference-counted object. A new object holds one reference (its creator's);
// `release` of the last one deletes it. `autorelease` hands that reference to the
// autorelease pool, which releases it when the pool is cleared (once a frame).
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
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every object once, in the order they were added, and empties the pool. An
    // object autoreleased while the pool is being cleared waits for the next clear.
    void clear();
    bool contains(const Ref* object) const;
    unsigned size() const;

private:
    AutoreleasePool() = default;
    struct Impl;
    Impl* impl();
    const Impl* impl() const;
    Impl* m_impl = nullptr;
};

}  // namespace e2d
