/*
 * Binds a node to one zsprite resource at a time. Each binding first clears the old one, then
 * takes a finished resource from the manager or starts a load that answers through setResource.
 * That looks up the wanted frame and passes it, or null, to the owner. An answer may arrive inside
 * the load call itself, so the binding counter is checked before the members are written.
 */
#include "ui2d/sprite/UIResUser.h"

#include "platform/engine2d/base/Data.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "ui2d/StrUtil.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

UIResUser::~UIResUser() {
    clear();
    m_callbacks.clear();
}

void UIResUser::setResource(ResObj* resource, void* userData) {
    (void)userData;
    // While AsyncLoad is still running m_resource is not set yet, so an answer at that moment does
    // not match here; the load state check after the call covers it.
    if (resource && resource == m_resource) m_loadRequestId = 0;  // answered
    UiResZsprite* sheet = dynamic_cast<UiResZsprite*>(resource);
    if (sheet && sheet->GetLoadState() == kResStateReady)
        OnTextureFinish(sheet->getFrame(m_imageName.c_str()));
    else
        OnTextureFinish(nullptr);
}

void UIResUser::setImageName(const char* name) {
    m_imageName = name ? name : "";
    // Goes through setResource again, so the owner gets a second OnTextureFinish for the same
    // resource. Before the resource is ready only the name is stored, and the answer looks it up.
    if (m_resource && m_resource->GetLoadState() == kResStateReady) setResource(m_resource, nullptr);
}

bool UIResUser::initWithResZspriteLoader(const char* resName, const char* frameName, int luaHandler) {
    clear();
    // Suppose this is binding 5 and the load answers at once with a handler that binds again: the
    // counter becomes 6, the outer call sees 5 against 6 and returns, leaving the newer resource
    // and request id in place.
    const unsigned binding = ++m_binding;
    m_luaHandler = luaHandler;
    m_imageName = frameName ? frameName : "";
    if (!resName || !*resName) {
        setResource(nullptr, nullptr);
        return true;
    }
    UiResZspriteManager* manager = UiResZspriteManager::getInstance();
    if (!manager) {
        e2d::log("UIResUser: no zsprite manager for %s", resName);
        setResource(nullptr, nullptr);
        return true;
    }
    ResObj* existing = manager->GetByName(resName);
    if (existing && (existing->GetLoadState() == kResStateReady || existing->GetLoadState() == kResStateFailed)) {
        // Held before the owner hears of it: a handler that binds again replaces this binding.
        m_resource = existing;
        m_resource->retain();
        setResource(existing, nullptr);
        return true;
    }
    ResObj* resource = nullptr;
    const unsigned id = manager->AsyncLoad(resName, this, &resource, 1, static_cast<unsigned>(-1), false);
    if (binding != m_binding) return true;  // bound again while the load answered at once
    m_resource = resource;
    if (m_resource) m_resource->retain();
    // A load answered at once has nothing left to cancel.
    if (m_resource && m_resource->GetLoadState() != kResStateReady && m_resource->GetLoadState() != kResStateFailed)
        m_loadRequestId = id;
    return true;
}

bool UIResUser::initWithResFile(const char* resName) { return initWithResZspriteLoader(resName, "", 0); }

bool UIResUser::initWithData(e2d::Data* data, const char* name) {
    // Refused before clear, so the earlier binding stays as it was.
    if (!data || data->isNull()) return false;
    return initWithData(data->getBytes(), data->getSize(), name);
}

bool UIResUser::initWithData(const void* bytes, std::size_t size, const char* name) {
    clear();
    const unsigned binding = ++m_binding;
    m_imageName = "";
    UiResZspriteManager* manager = UiResZspriteManager::getInstance();
    if (!manager) {
        e2d::log("UIResUser: no zsprite manager for %s", name ? name : "");
        return true;
    }
    ResObj* resource = nullptr;
    const unsigned id = manager->AsyncPresent(bytes, size, name, this, &resource, 1, static_cast<unsigned>(-1), false);
    // Done before the binding check, so it also applies when a newer binding has taken over.
    if (resource) resource->SetReleaseMode(0);  // its bytes cannot be read again
    if (binding != m_binding) return true;
    m_resource = resource;
    if (m_resource) m_resource->retain();
    if (m_resource && m_resource->GetLoadState() != kResStateReady && m_resource->GetLoadState() != kResStateFailed)
        m_loadRequestId = id;
    return true;
}

void UIResUser::registerUserCallback(const std::function<void()>& callback) {
    if (!callback) return;
    if (m_loaded) {
        callback();
        return;
    }
    m_callbacks.push_back(callback);
}

void UIResUser::onUISourceLoaded() {
    m_loaded = true;
    std::vector<std::function<void()>> callbacks;
    // Swapped out first, so each callback runs once and the list being walked cannot change. With
    // m_loaded already true, a callback registered from inside another runs at once.
    callbacks.swap(m_callbacks);
    for (const std::function<void()>& callback : callbacks) callback();
}

// Cancels while the reference is still held, since the manager is given the resource pointer.
// Calling it again does nothing, so a derived destructor may clear before the base one does. The
// image name, the callbacks and m_loaded stay.
void UIResUser::clear() {
    if (m_loadRequestId) {
        if (UiResZspriteManager* manager = UiResZspriteManager::getInstance()) manager->CancelAsyncLoad(m_resource, m_loadRequestId);
        m_loadRequestId = 0;
    }
    if (m_resource) m_resource->release();
    m_resource = nullptr;
    if (m_luaHandler) {
        if (e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance()) engine->removeScriptHandler(m_luaHandler);
        m_luaHandler = 0;
    }
}

std::string UIResUser::getResName() const {
    return m_resource ? std::string(m_resource->GetName()) : StrUtil::BLANK;
}
