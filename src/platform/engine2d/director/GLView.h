#pragma once
// The 2D engine's GL view: the frame (the render surface in pixels), the design resolution the
// game lays out in and how it maps onto the frame, the scissor rectangles the 2D content
// clips with, and the entry for touches. It issues no graphics calls: scissor changes are
// recorded into the director's renderer. Touches come in frame pixels with y growing
// upwards and reach listeners in design points. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Types.h"

namespace rt {
class KeyboardOnScreen;
}

namespace e2d {

class Touch;

enum class ResolutionPolicy : int {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    // The system's own: a content scale from a 720-pixel reference height (width in
    // portrait), and a design height of at least 480.
    CONTENT_SCALE = 5,
    UNKNOWN = 6,
};

class GLView : public Ref {
public:
    static GLView* create(const std::string& viewName);

    const std::string& getViewName() const { return m_viewName; }
    bool isOpenGLReady() const { return true; }
    void end() {}
    // Once a frame; the desktop view has no window events to pump.
    void pollEvents() {}

    const Size& getFrameSize() const { return m_frameSize; }
    void setFrameSize(float width, float height);

    // Stores the requested design size and policy and maps it onto the frame. The unset
    // policy is refused with an assertion.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return m_designResolutionSize; }
    const Size& getRequestedDesignSize() const { return m_requestedDesignSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_resolutionPolicy; }
    // The smaller of design width / requested width and design height / requested height.
    float getResolutionScale() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    const Rect& getViewPortRect() const { return m_viewPortRect; }

    // The policy 5 content scale is 1 on an emulator.
    void setEmulator(bool emulator) { m_emulator = emulator; }
    bool isEmulator() const { return m_emulator; }

    // Clipping in design points, nested: each rectangle is cut by the one below it. Every
    // change is recorded into the director's renderer as a scissor in frame pixels.
    void setScissorInPoints(float x, float y, float w, float h);
    // Back to the rectangle below (the whole frame after the last); nothing when none is set.
    void popScissor();
    size_t getScissorDepth() const { return m_scissorStack.size(); }

    // One call per phase with `num` touches (ids and positions in frame pixels, y up).
    void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
    // Fingers down now.
    int getActiveTouchCount() const;

    // The on-screen keyboard is the 3D runtime's. Opening shows it with `text` (empty
    // without) for one line of plain text, autocorrected, with no placeholder; the view keeps
    // that keyboard object until the next open. Closing does nothing: the keyboard goes down
    // from the runtime's side, which then reports it through the keyboard hook.
    void setIMEKeyboardState(bool open);
    void setIMEKeyboardState(bool open, const std::string& text);

protected:
    explicit GLView(const std::string& viewName) : m_viewName(viewName) {}
    ~GLView() override;

private:
    void updateDesignResolutionSize();
    void recordScissor(const Rect& points, int sortKey);
    void handleTouchesOfEndOrCancel(int code, int num, const intptr_t ids[], const float xs[], const float ys[]);

    struct TouchSlot {
        intptr_t id;
        Touch* touch;
    };

    std::string m_viewName;
    Size m_frameSize;
    Size m_designResolutionSize;
    Size m_requestedDesignSize;
    Rect m_viewPortRect;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    ResolutionPolicy m_resolutionPolicy = ResolutionPolicy::UNKNOWN;
    bool m_emulator = false;
    std::vector<Rect> m_scissorStack;
    std::vector<TouchSlot> m_touches;
    rt::KeyboardOnScreen* m_keyboard = nullptr;
};

}  // namespace e2d
