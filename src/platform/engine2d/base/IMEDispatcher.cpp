/*
 * Routes typed text to at most one attached delegate. A delegate's constructor lists it with the
 * shared dispatcher and its destructor takes it off, so the raw pointers held here stay valid.
 * Attaching and detaching go through the can... queries first, then change m_attached, and then
 * notify with the did... callbacks. Insertions and deletions reach whichever delegate is attached
 * at that moment and are dropped when there is none.
 */
#include "platform/engine2d/base/IMEDispatcher.h"

#include <algorithm>

namespace e2d {

namespace {
// A shared empty string, so the getters that return a reference have something lasting to refer
// to.
const std::string kNoText;
}

// ---- IMEDelegate ------------------------------------------------------------------------

IMEDelegate::IMEDelegate() { IMEDispatcher::sharedDispatcher()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

const std::string& IMEDelegate::getContentText() { return kNoText; }

// ---- IMEDispatcher ----------------------------------------------------------------------

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    // Never deleted: delegates may outlive static destruction order.
    static IMEDispatcher* dispatcher = new IMEDispatcher();
    return dispatcher;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (delegate && !isListed(delegate)) m_delegates.push_back(delegate);
}

bool IMEDispatcher::isListed(IMEDelegate* delegate) const {
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || !isListed(delegate)) return false;
    // Attaching the current delegate again succeeds without a second didAttachWithIME.
    if (m_attached == delegate) return true;
    if (!delegate->canAttachWithIME()) return false;
    if (m_attached) {
        // Both sides must agree before anything changes: a refusal here leaves the previous
        // delegate attached and un-notified.
        if (!m_attached->canDetachWithIME()) return false;
        IMEDelegate* previous = m_attached;
        // Cleared before the callback, so the previous delegate already sees itself as detached
        // inside didDetachWithIME.
        m_attached = nullptr;
        previous->didDetachWithIME();
    }
    m_attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    // Only the attached delegate can be detached; for a listed but unattached one this returns
    // false and calls nothing.
    if (!delegate || m_attached != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    m_attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    // A delegate that goes while attached is let go without being asked: it is being destroyed.
    if (m_attached == delegate) m_attached = nullptr;
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
}

void IMEDispatcher::dispatchInsertText(const char* text, std::size_t length) {
    if (!m_attached || !text || length == 0) return;
    m_attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (m_attached) m_attached->deleteBackward();
}

const std::string& IMEDispatcher::getContentText() {
    return m_attached ? m_attached->getContentText() : kNoText;
}

}  // namespace e2d
