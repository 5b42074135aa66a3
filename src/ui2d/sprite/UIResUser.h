#pragma once
// The resource user: what a 2D node mixes in to take its picture from a zsprite sheet or a
// single image loaded through the zsprite manager. It holds the resource (one reference) and
// the name of the wanted frame, hands the frame to its owner (`OnTextureFinish`, null when
// the resource failed or has no such frame), runs callbacks once the first picture is there,
// and keeps a one-shot Lua handler its owner calls. A new binding drops the earlier one
// first: its waiting load is cancelled and its handler removed uncalled.
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "base/ZorvStackStringT.h"
#include "storage/res/UiResourceProtocol.h"

class ResObj;

namespace e2d {
class Data;
struct SpriteFramePod;
}  // namespace e2d

class UIResUser : public UiResourceProtocol {
public:
    UIResUser() = default;
    ~UIResUser() override;
    UIResUser(const UIResUser&) = delete;
    UIResUser& operator=(const UIResUser&) = delete;

    void setResource(ResObj* resource, void* userData) override;
    virtual void OnTextureFinish(e2d::SpriteFramePod* frame) = 0;
    // Shows another frame of the bound resource at once when it is ready.
    virtual void setImageName(const char* name);
    virtual void scriptNotify(bool ok) { (void)ok; }

    // Binds to `frameName` of `resName` ("default" or empty: the first frame). An empty name
    // tells the owner at once that there is no frame. Always true.
    bool initWithResZspriteLoader(const char* resName, const char* frameName, int luaHandler);
    bool initWithResFile(const char* resName);
    // A resource made from bytes in memory (copied); it cannot be read again, so it is let go
    // as soon as nobody holds it. False for a null buffer.
    bool initWithData(e2d::Data* data, const char* name);
    bool initWithData(const void* bytes, std::size_t size, const char* name);

    // Runs now once a picture has arrived, else when the first one does.
    void registerUserCallback(const std::function<void()>& callback);
    void onUISourceLoaded();
    void clear();

    std::string getResName() const;
    const char* getImageName() const { return m_imageName.c_str(); }
    void setResName(const char* name) { (void)name; }
    void useResAnchor(bool use) { m_useResAnchor = use; }
    bool isUseResAnchor() const { return m_useResAnchor; }
    bool isUISourceLoaded() const { return m_loaded; }
    ResObj* getResource() const { return m_resource; }
    unsigned getLoadRequestId() const { return m_loadRequestId; }
    int getLuaHandler() const { return m_luaHandler; }

protected:
    // The handler id, cleared: for the owner's one call of it.
    int takeLuaHandler() {
        const int handler = m_luaHandler;
        m_luaHandler = 0;
        return handler;
    }

    bool m_loaded = false;
    std::vector<std::function<void()>> m_callbacks;
    ZorvStackStringT<char, 256> m_imageName;
    ResObj* m_resource = nullptr;
    unsigned m_loadRequestId = 0;
    int m_luaHandler = 0;
    bool m_useResAnchor = false;

private:
    // Counts bindings, so a binding made from inside a notification is not overwritten by the
    // one that was being made.
    unsigned m_binding = 0;
};
