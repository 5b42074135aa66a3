#pragma once
// The 2D engine's text-input dispatch. Objects that take typed text (text fields) are IME
// delegates: each one is listed with the dispatcher while it lives, and at most one of them is
// attached at a time, the one typed text goes to. Attaching a delegate while another one is
// attached asks the other whether it lets go first. Main thread only (the 2D layer's own Java
// renderer calls the dispatch from its GL thread, which is then the 2D layer's main thread).
#include <cstddef>
#include <string>
#include <vector>

namespace e2d {

class IMEDispatcher;

class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Asks the dispatcher to make this the attached delegate; true when it is.
    virtual bool attachWithIME();
    // Asks the dispatcher to let this delegate go; true when it was attached and let go.
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;
    // Lists the delegate with the dispatcher.
    IMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, std::size_t length) {
        (void)text;
        (void)length;
    }
    virtual void deleteBackward() {}
    virtual const std::string& getContentText();
};

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    // To the attached delegate; nothing when none is attached (or the text is null or empty).
    void dispatchInsertText(const char* text, std::size_t length);
    void dispatchDeleteBackward();
    // The attached delegate's text; empty when none is attached.
    const std::string& getContentText();
    bool isAnyDelegateAttachedWithIME() const { return m_attached != nullptr; }
    IMEDelegate* getAttachedDelegate() const { return m_attached; }

private:
    friend class IMEDelegate;
    IMEDispatcher() = default;

    void addDelegate(IMEDelegate* delegate);
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    bool isListed(IMEDelegate* delegate) const;

    std::vector<IMEDelegate*> m_delegates;
    IMEDelegate* m_attached = nullptr;
};

}  // namespace e2d
