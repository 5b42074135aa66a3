/*
 * Maps between frame pixels and design points for the 2D engine, and passes touches and clip
 * rectangles through that mapping. updateDesignResolutionSize works out the scales and the
 * viewport from the frame size and policy, then gives the director its window size and projection.
 * Touches are converted with the viewport offset and scales, and recordScissor applies the
 * inverse, so both depend on that step having run. The frame size must be set first, because an
 * empty frame leaves the scales untouched. The view also keeps a stack of nested clips and one
 * Touch object for each finger that is down.
 */
#include "platform/engine2d/director/GLView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/events/Event.h"
#include "platform/engine2d/events/EventDispatcher.h"
#include "platform/engine2d/events/Touch.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/runtime/player/KeyboardOnScreen.h"

namespace e2d {

GLView* GLView::create(const std::string& viewName) {
    GLView* view = new GLView(viewName);
    // The caller gets an autoreleased view: it goes at the next clearing of the pool unless
    // someone retains it, as setOpenGLView does.
    view->autorelease();
    return view;
}

GLView::~GLView() {
    // Each slot owns one reference to its touch, so fingers still down when the view goes are
    // released here.
    for (TouchSlot& slot : m_touches) slot.touch->release();
    delete m_keyboard;
}

void GLView::setIMEKeyboardState(bool open) { setIMEKeyboardState(open, std::string()); }

void GLView::setIMEKeyboardState(bool open, const std::string& text) {
    if (!open) return;
    // The previous keyboard goes first: the device shows one at a time.
    delete m_keyboard;
    // Cleared before the new keyboard is made, so that an exception from the construction cannot
    // leave a dangling pointer for the destructor to delete again.
    m_keyboard = nullptr;
    m_keyboard = new rt::KeyboardOnScreen(text, rt::kKeyboardDefault, true, false, false, false, std::string());
}

// The viewport covers the whole frame for now; the scales are not recomputed until
// updateDesignResolutionSize runs.
void GLView::setFrameSize(float width, float height) {
    m_frameSize = Size(width, height);
    m_viewPortRect = Rect(0.0f, 0.0f, width, height);
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    E2D_ASSERT(policy != ResolutionPolicy::UNKNOWN, "should set resolutionPolicy");
    if (policy == ResolutionPolicy::UNKNOWN || width <= 0.0f || height <= 0.0f) return;
    m_designResolutionSize = Size(width, height);
    // The request is kept apart from the effective size, which updateDesignResolutionSize
    // overwrites. The CONTENT_SCALE branch and getResolutionScale still need the original numbers.
    m_requestedDesignSize = Size(width, height);
    m_resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
    const float fw = m_frameSize.width, fh = m_frameSize.height;
    if (fw <= 0.0f || fh <= 0.0f) return;
    Director* director = Director::getInstance();

    if (m_resolutionPolicy == ResolutionPolicy::CONTENT_SCALE) {
        const float dh = m_requestedDesignSize.height;
        float contentScale;
        Size design;
        if (fw < fh) {
            // From 918 pixels up, the short side is scaled to 720 points; below that, one point is
            // one pixel. A 1080 x 1920 frame gives s = 1.5 and a design of 720 x 1280. The
            // emulator stays at 1 whatever its size.
            float s = fw >= 918.0f ? fw / 720.0f : 1.0f;
            if (m_emulator) s = 1.0f;
            contentScale = s;
            design = Size(fw / s, fh / s);
        } else {
            // Landscape and square frames are judged by their height instead: 1920 x 1080 gives
            // 1.5 and 1280 x 720.
            const float s = fh >= 918.0f ? fh / 720.0f : 1.0f;
            Size candidate;
            if (m_emulator) {
                contentScale = 1.0f;
                candidate = Size(fw, fh);
            } else {
                contentScale = s;
                candidate = Size(fw / s, fh / s);
            }
            // A landscape design lower than 480 points falls back to the requested height and
            // keeps the frame's shape. With 640 requested, an 800 x 400 frame becomes 1280 x 640
            // and both scales are 0.625, while the director's content scale stays at 1.
            design = candidate.height < 480.0f ? Size(dh * candidate.width / candidate.height, dh) : candidate;
        }
        director->setContentScaleFactor(contentScale);
        m_designResolutionSize = design;
        m_scaleX = fw / design.width;
        m_scaleY = fh / design.height;
        m_viewPortRect = Rect(0.0f, 0.0f, fw, fh);
    } else {
        float dw = m_designResolutionSize.width, dh = m_designResolutionSize.height;
        m_scaleX = fw / dw;
        m_scaleY = fh / dh;
        switch (m_resolutionPolicy) {
            case ResolutionPolicy::NO_BORDER:
                // The larger scale fills the frame and lets the design overflow. For a 1280 x 720
                // design on a 1920 x 1440 frame the scales are 1.5 and 2, so 2 is used; the
                // viewport is 2560 wide and starts at x = -320.
                m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
                break;
            case ResolutionPolicy::SHOW_ALL:
                // The smaller scale fits the whole design and leaves bars. The same 1920 x 1440
                // frame uses 1.5, giving a viewport 1080 high that starts at y = 180.
                m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
                break;
            case ResolutionPolicy::FIXED_HEIGHT:
                m_scaleX = m_scaleY;
                // The width is rounded up so that the design never falls short of the frame. A
                // 2000 x 1080 frame with a 720 high design has scale 1.5 and 1333.33 points, taken
                // as 1334; the viewport is then 2001 wide and starts at -0.5.
                dw = std::ceil(fw / m_scaleX);
                break;
            case ResolutionPolicy::FIXED_WIDTH:
                m_scaleY = m_scaleX;
                dh = std::ceil(fh / m_scaleY);
                break;
            default:
                // Any other policy keeps the two scales apart, which stretches the design to the
                // frame.
                break;
        }
        m_designResolutionSize = Size(dw, dh);
        const float vw = dw * m_scaleX, vh = dh * m_scaleY;
        m_viewPortRect = Rect((fw - vw) / 2.0f, (fh - vh) / 2.0f, vw, vh);
    }
    // The window size goes in first because setGLDefaultValues builds the projection from it.
    director->setWinSize(m_designResolutionSize);
    director->setGLDefaultValues();
}

float GLView::getResolutionScale() const {
    if (m_requestedDesignSize.width <= 0.0f || m_requestedDesignSize.height <= 0.0f) return 1.0f;
    // The smaller ratio of effective to requested size: 960 x 640 requested and 1280 x 720 in
    // effect gives min(1.333, 1.125) = 1.125.
    return std::min(m_designResolutionSize.width / m_requestedDesignSize.width,
                    m_designResolutionSize.height / m_requestedDesignSize.height);
}

Size GLView::getVisibleSize() const {
    // Only NO_BORDER pushes part of the design outside the frame. In the 1920 x 1440 case at scale
    // 2, 960 x 720 points of the 1280 x 720 design can be seen, and getVisibleOrigin gives x =
    // (1280 - 960) / 2 = 160.
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
    return m_designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Vec2((m_designResolutionSize.width - m_frameSize.width / m_scaleX) / 2.0f,
                    (m_designResolutionSize.height - m_frameSize.height / m_scaleY) / 2.0f);
    return Vec2();
}

// ---- scissor ------------------------------------------------------------------------------

void GLView::recordScissor(const Rect& points, int sortKey) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer) return;
    // Scale first, then add the viewport's origin, which is already in pixels. With scale 2 and a
    // viewport at x = -320, point 160 lands on pixel 0.
    renderer->setScissorRect(points.origin.x * m_scaleX + m_viewPortRect.origin.x,
                             points.origin.y * m_scaleY + m_viewPortRect.origin.y, points.size.width * m_scaleX,
                             points.size.height * m_scaleY, sortKey);
}

// Pushes exactly one entry on every path, even when nothing is left to show or no renderer is set,
// so each call can be matched by one popScissor.
void GLView::setScissorInPoints(float x, float y, float w, float h) {
    // A rectangle reaching left of or below the origin keeps only its part inside.
    if (x < 0.0f) {
        // The width shrinks by what is cut off: x = -20 with w = 100 becomes x = 0 with w = 80,
        // and w = 10 becomes 0.
        w = std::max(0.0f, w + x);
        x = 0.0f;
    }
    if (y < 0.0f) {
        h = std::max(0.0f, h + y);
        y = 0.0f;
    }
    // A negative size is no rectangle at all (the device would refuse it).
    w = std::max(0.0f, w);
    h = std::max(0.0f, h);
    const Rect wanted(x, y, w, h);
    if (m_scissorStack.empty()) {
        recordScissor(wanted, -1000);
        m_scissorStack.push_back(wanted);
        return;
    }
    // This reference points into the stack and must not be used after the push_back below, which
    // may move the storage.
    const Rect& top = m_scissorStack.back();
    const float minX = std::max(wanted.getMinX(), top.getMinX()), minY = std::max(wanted.getMinY(), top.getMinY());
    const float maxX = std::min(wanted.getMaxX(), top.getMaxX()), maxY = std::min(wanted.getMaxY(), top.getMaxY());
    // The comparison is strict, so rectangles that only share an edge have nothing in common.
    // Inside an outer clip from 0 to 100, a wanted 50 to 150 is cut to 50 to 100, while 100 to 150
    // takes the empty case.
    if (minX < maxX && minY < maxY) {
        const Rect cut(minX, minY, maxX - minX, maxY - minY);
        recordScissor(cut, -1000);
        m_scissorStack.push_back(cut);
        return;
    }
    // Nothing in common: a one-pixel rectangle at the origin stands for "clip everything".
    const Rect nothing(0.0f, 0.0f, 1.0f, 1.0f);
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->setScissorRect(0.0f, 0.0f, 1.0f, 1.0f, -1000);
    m_scissorStack.push_back(nothing);
}

void GLView::popScissor() {
    if (m_scissorStack.empty()) return;
    m_scissorStack.pop_back();
    if (m_scissorStack.empty()) {
        // With the last clip gone, the whole frame is opened again, given directly in pixels
        // without the viewport mapping.
        if (Renderer* renderer = Director::getInstance()->getRenderer())
            renderer->setScissorRect(0.0f, 0.0f, m_frameSize.width, m_frameSize.height, 1000);
        return;
    }
    // Entries were cut against their parents when pushed, so the outer one can be recorded again
    // as it stands.
    recordScissor(m_scissorStack.back(), 1000);
}

// ---- touches ------------------------------------------------------------------------------

int GLView::getActiveTouchCount() const { return static_cast<int>(m_touches.size()); }

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        auto it = std::find_if(m_touches.begin(), m_touches.end(), [id](const TouchSlot& s) { return s.id == id; });
        if (it != m_touches.end()) continue;  // already down: a repeated began is ignored
        // A finger over the limit gets no slot, so its later moves and its end find no match and
        // are skipped as well.
        if (static_cast<int>(m_touches.size()) >= EventTouch::MAX_TOUCHES) {
            log("The touches is more than MAX_TOUCHES, num = %d", static_cast<int>(m_touches.size()));
            continue;
        }
        Touch* touch = new Touch();
        // Undoes the viewport offset and scale: pixel 480 with a viewport at -320 and scale 2 is
        // point 400.
        touch->setTouchInfo(static_cast<int>(id), (xs[i] - m_viewPortRect.origin.x) / m_scaleX,
                            (ys[i] - m_viewPortRect.origin.y) / m_scaleY);
        // The slot takes over the reference from new and keeps the same Touch object until the
        // finger ends or is cancelled.
        m_touches.push_back({id, touch});
        event.pushTouch(touch);
    }
    if (event.getTouches().empty()) return;
    Director* director = Director::getInstance();
    // Set before the dispatch, so listeners can already read it; in a batch of several new fingers
    // the first one counts.
    director->setLastTouchPoint(event.getTouches().front()->getLocation());
    director->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::MOVED);
    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        auto it = std::find_if(m_touches.begin(), m_touches.end(), [id](const TouchSlot& s) { return s.id == id; });
        // Ids without a slot are ignored, and if none of the batch is known no event is sent.
        if (it == m_touches.end()) continue;
        it->touch->setTouchInfo(static_cast<int>(id), (xs[i] - m_viewPortRect.origin.x) / m_scaleX,
                                (ys[i] - m_viewPortRect.origin.y) / m_scaleY);
        event.pushTouch(it->touch);
    }
    if (event.getTouches().empty()) return;
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleTouchesOfEndOrCancel(int code, int num, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch event;
    event.setEventCode(static_cast<EventTouch::EventCode>(code));
    // Holds the touches between leaving their slots and being released, since the event still
    // points at them while listeners run.
    std::vector<Touch*> ended;
    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        auto it = std::find_if(m_touches.begin(), m_touches.end(), [id](const TouchSlot& s) { return s.id == id; });
        if (it == m_touches.end()) continue;
        it->touch->setTouchInfo(static_cast<int>(id), (xs[i] - m_viewPortRect.origin.x) / m_scaleX,
                                (ys[i] - m_viewPortRect.origin.y) / m_scaleY);
        event.pushTouch(it->touch);
        ended.push_back(it->touch);
        // Erased before the dispatch, so getActiveTouchCount no longer counts these fingers inside
        // a listener. An id repeated in the batch finds no slot the second time and is released
        // only once.
        m_touches.erase(it);
    }
    if (ended.empty()) return;
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    // Drops the reference the slot had held; a listener that wants the touch for longer must
    // retain it.
    for (Touch* touch : ended) touch->release();
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::ENDED), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::CANCELLED), num, ids, xs, ys);
}

}  // namespace e2d
