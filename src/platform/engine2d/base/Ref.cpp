/*
 * Implements the reference count and the pool of deferred releases. autorelease only records the
 * pointer and leaves the count alone; the matching release comes when the pool is cleared. The
 * single pool is created on demand, and so is the list inside it.
 */
#include "platform/engine2d/base/Ref.h"

#include <vector>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/script/ScriptEngine.h"

namespace e2d {

void Ref::retain() { ++m_referenceCount; }

void Ref::release() {
    E2D_ASSERT(m_referenceCount > 0, "reference count should be greater than 0");
    // The assertion only logs, so this return is what keeps the unsigned count from wrapping from
    // 0 to its maximum.
    if (m_referenceCount == 0) return;
    if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

Ref::~Ref() {
    if (m_luaID == 0) return;
    // Without an engine there is no Lua state that could hold the proxy any more.
    if (ScriptEngine* engine = ScriptEngine::peekInstance()) engine->removeScriptObjectByObject(this);
}

struct AutoreleasePool::Impl {
    std::vector<Ref*> objects;
};

namespace {
AutoreleasePool* s_pool = nullptr;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    if (!s_pool) s_pool = new AutoreleasePool();
    return s_pool;
}

void AutoreleasePool::createInstance() {
    if (!s_pool) s_pool = new AutoreleasePool();
}

void AutoreleasePool::destroyInstance() {
    AutoreleasePool* pool = s_pool;
    if (!pool) return;
    pool->clear();
    s_pool = nullptr;
    delete pool->m_impl;
    delete pool;
}

bool AutoreleasePool::hasInstance() { return s_pool != nullptr; }

AutoreleasePool::Impl* AutoreleasePool::impl() {
    if (!m_impl) m_impl = new Impl();
    return m_impl;
}

const AutoreleasePool::Impl* AutoreleasePool::impl() const {
    return const_cast<AutoreleasePool*>(this)->impl();
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) impl()->objects.push_back(object);
}

void AutoreleasePool::clear() {
    std::vector<Ref*> objects;
    // The list is swapped out first because a release may run a destructor that autoreleases
    // something else; that push goes to the member list and cannot invalidate this loop. An object
    // added twice is released twice.
    objects.swap(impl()->objects);
    for (Ref* object : objects) object->release();
}

unsigned AutoreleasePool::size() const { return static_cast<unsigned>(impl()->objects.size()); }

}  // namespace e2d
