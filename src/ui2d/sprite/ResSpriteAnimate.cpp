/*
 * Plays a sheet animation on a sprite. init and clone ask the manager for the sheet, and its
 * answer arrives in setResource, possibly before the request has returned; takeAnimation then
 * derives the timing. From there step turns the elapsed time into a frame index, shows that frame
 * and handles the end of a cycle by the animation's mode. Until an animation is there, step just
 * counts time. The action holds references to its sheet, its sprite and the sprite it is hooked
 * into for ghosting.
 */
#include "ui2d/sprite/ResSpriteAnimate.h"

#include <cmath>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/nodes/Sprite.h"
#include "platform/engine2d/script/ScriptEngine.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "ui2d/StrUtil.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

namespace {

// Frames elapsed as an unsigned count: truncated, nothing below 0 or beyond the range.
unsigned framesAt(double value) {
    // The negated test also sends NaN to 0. Both bounds are needed because converting an
    // out-of-range double to unsigned is undefined.
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<unsigned>(value);
}

}  // namespace

ResSpriteAnimate::ResSpriteAnimate() = default;

ResSpriteAnimate* ResSpriteAnimate::create(const char* resName, const char* animName) {
    ResSpriteAnimate* action = new ResSpriteAnimate();
    action->init(resName, animName);
    action->autorelease();
    return action;
}

ResSpriteAnimate* ResSpriteAnimate::create() {
    ResSpriteAnimate* action = new ResSpriteAnimate();
    action->autorelease();
    return action;
}

bool ResSpriteAnimate::init(const char* resName, const char* animName) {
    E2D_ASSERT(animName != nullptr, "UiResSpriteAnimate::init anim_name is null");
    E2D_ASSERT(resName != nullptr, "UiResSpriteAnimate::init res_name is null");
    m_animName = animName ? animName : "";
    if (resName) {
        if (UiResZspriteManager* manager = UiResZspriteManager::getInstance()) {
            ResObj* sheet = nullptr;
            // Waiting from before the call: a sheet that answers inside it ends the wait there.
            m_waiting = true;
            const unsigned id = manager->AsyncLoad(resName, this, &sheet, 2, static_cast<unsigned>(-1), false);
            m_sheet = static_cast<UiResZsprite*>(sheet);
            if (m_sheet) m_sheet->retain();
            // If setResource has already run inside AsyncLoad, it has cleared m_waiting and the
            // id; storing the id now would keep one for a finished request.
            if (m_waiting) m_loadRequestId = id;
        } else {
            e2d::log("UiResSpriteAnimate::init no zsprite manager for %s", resName);
        }
    }
    initWithDuration(kWaitingDuration);
    return true;
}

ResSpriteAnimate::~ResSpriteAnimate() {
    // The sprite's draw hook points at this action, so it has to go before the action does.
    dropGhostHook();
    if (m_sprite) m_sprite->release();
    m_sprite = nullptr;
    if (e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance()) {
        if (m_endHandler) engine->removeScriptHandler(m_endHandler);
        if (m_loadNotify) engine->removeScriptHandler(m_loadNotify);
    }
    // Ends a pending request so that the manager does not call back into a destroyed action. It
    // needs the sheet, which is therefore released afterwards.
    if (m_waiting && m_sheet) {
        if (UiResZspriteManager* manager = UiResZspriteManager::getInstance()) manager->CancelAsyncLoad(m_sheet, m_loadRequestId);
    }
    if (m_sheet) m_sheet->release();
}

ResSpriteAnimate* ResSpriteAnimate::clone() const {
    ResSpriteAnimate* copy = new ResSpriteAnimate();
    copy->m_animName = m_animName;
    if (m_sheet) {
        if (UiResZspriteManager* manager = UiResZspriteManager::getInstance()) {
            ResObj* sheet = nullptr;
            copy->m_waiting = true;
            // The copy makes its own request, so it gets its own setResource call and sheet
            // reference. Script handlers, ghost settings and the playback position are not carried
            // over.
            const unsigned id = manager->AsyncLoad(m_sheet->GetName(), copy, &sheet, 2, static_cast<unsigned>(-1), false);
            copy->m_sheet = static_cast<UiResZsprite*>(sheet);
            if (copy->m_sheet) copy->m_sheet->retain();
            if (copy->m_waiting) copy->m_loadRequestId = id;
        }
    }
    copy->initWithDuration(kWaitingDuration);
    copy->m_speedUpRatio = m_speedUpRatio;
    copy->m_useExtern = m_useExtern;
    copy->m_externIndex = m_externIndex;
    copy->m_customCycleTime = m_customCycleTime;
    copy->autorelease();
    return copy;
}

void ResSpriteAnimate::startWithTarget(e2d::Node* target) {
    e2d::ActionInterval::startWithTarget(target);
    e2d::Sprite* sprite = dynamic_cast<e2d::Sprite*>(target);
    if (target && !sprite)
        e2d::log("UiResSpriteAnimate: the target %s is not a 2D sprite; it is shown no frames",
                 target->getName().c_str());
    // Retained before the old one is released: when the action restarts on the same sprite, its
    // last reference may be the one held here.
    if (sprite) sprite->retain();
    if (m_sprite) m_sprite->release();
    m_sprite = sprite;
}

void ResSpriteAnimate::stop() {
    dropGhostHook();
    if (m_sprite) m_sprite->release();
    m_sprite = nullptr;
    e2d::ActionInterval::stop();
}

std::string ResSpriteAnimate::getResName() const { return m_sheet ? std::string(m_sheet->GetName()) : StrUtil::BLANK; }

void ResSpriteAnimate::setLoadNotify(int handler) {
    if (m_loadNotify && m_loadNotify != handler) {
        if (e2d::ScriptEngine* engine = e2d::ScriptEngine::peekInstance()) engine->removeScriptHandler(m_loadNotify);
    }
    m_loadNotify = handler;
}

// Sets the timing from the animation, which is kept by pointer. With 8 frames, a cycle of 0.8 and
// a speed ratio of 2, m_framesPerSecond is 8 * 2 / 0.8 = 20. The elapsed time is left alone.
void ResSpriteAnimate::takeAnimation(AnimationPod* animation) {
    m_animation = animation;
    m_done = false;
    m_frameCount = static_cast<int>(animation->frames.size());
    m_cycle = animation->cycle();
    m_duration = m_cycle;
    // A cycle of 0 (no base frame time) shows frame 0 for good.
    m_framesPerSecond = m_cycle > 0.0f ? m_frameCount * m_speedUpRatio / m_cycle : 0.0f;
    if (animation->weighted) buildTimeTable();
}

// Stores the time at which each frame ends, at normal speed: a frame time of 0.1 with weights 1,
// 2, 1 gives 0.1, 0.3, 0.4. step applies the speed ratio to the elapsed time instead.
void ResSpriteAnimate::buildTimeTable() {
    m_timeTable.assign(static_cast<std::size_t>(m_frameCount), 0.0f);
    float sum = 0.0f;
    for (int i = 0; i < m_frameCount; ++i) {
        sum += m_animation->frames[static_cast<std::size_t>(i)].weight;
        m_timeTable[static_cast<std::size_t>(i)] = m_animation->frameTime * sum;
    }
}

void ResSpriteAnimate::setResource(ResObj* resource, void* userData) {
    (void)userData;
    m_waiting = false;
    m_loadRequestId = 0;
    // m_sheet is still null when the answer comes inside AsyncLoad, so the sheet passed in is used
    // then.
    UiResZsprite* sheet = m_sheet ? m_sheet : static_cast<UiResZsprite*>(resource);
    // A failed load ends the wait but calls no handler; m_loadNotify stays stored.
    if (!sheet || sheet->GetLoadState() != kResStateReady) return;
    AnimationPod* animation = nullptr;
    if (sheet->GetFileKind() == UiResZsprite::kKindSheet && std::string(m_animName.c_str()) != "*")
        animation = sheet->GetAnimationByName(m_animName.c_str());
    else
        animation = sheet->GetFirstAnimation();
    if (animation) takeAnimation(animation);
    if (m_loadNotify) {
        // Taken first: a handler that sets a new one keeps it.
        const int handler = m_loadNotify;
        m_loadNotify = 0;
        // The handler may drop the action: it lives until the call is over.
        retain();
        e2d::ScriptEngine* engine = e2d::ScriptEngine::getInstance();
        engine->pushUiObject(sheet->GetFirstTexture2D(), "ui.Texture2D");
        engine->executeFunctionByHandler(handler, 1);
        engine->removeScriptHandler(handler);
        engine->clean();
        release();
    }
}

// The index must be in range, as it is not checked here. The sprite is handed a pointer into the
// animation's own frame list.
void ResSpriteAnimate::showFrame(int index) {
    m_currentFrame = index;
    if (m_sprite) m_sprite->setSpriteFramePod(&m_animation->frames[static_cast<std::size_t>(index)]);
}

void ResSpriteAnimate::hideTarget() {
    if (m_sprite) m_sprite->setSpriteFramePod(nullptr);
}

bool ResSpriteAnimate::callEndHandler() {
    if (!m_endHandler) return false;
    e2d::ScriptEngine* engine = e2d::ScriptEngine::getInstance();
    engine->executeFunctionByHandler(m_endHandler, 0);
    engine->clean();
    return true;
}

void ResSpriteAnimate::step(float dt) {
    m_elapsed += dt;
    if (!m_animation || m_frameCount == 0) return;

    int k = m_currentFrame;
    if (m_animation->weighted) {
        if (!(m_cycle > 0.0f)) {
            k = 0;
        } else {
            // Position within the cycle. With end times 0.1, 0.3, 0.4 and a ratio of 1, an elapsed
            // time of 0.65 gives 0.25: from frame 0 the forward search stops at frame 1. At 0.85
            // it gives 0.05: from frame 2 the second search finds frame 0, which is a wrap. If
            // neither search finds a frame, the current one stays.
            const float x = std::fmod(m_elapsed * m_speedUpRatio, m_cycle);
            auto end = [this](int i) { return i < 0 ? 0.0f : m_timeTable[static_cast<std::size_t>(i)]; };
            if (x > end(m_currentFrame)) {
                for (int i = m_currentFrame + 1; i < m_frameCount; ++i)
                    if (x < end(i)) {
                        k = i;
                        break;
                    }
            } else if (m_currentFrame > 0) {
                for (int i = 0; i < m_currentFrame; ++i)
                    if (x < end(i)) {
                        k = i;
                        break;
                    }
            }
        }
    } else {
        // At 20 frames per second and 8 frames, 1.13 seconds make 22 whole frames, and 22 % 8 is
        // frame 6.
        k = static_cast<int>(framesAt(static_cast<double>(m_elapsed) * m_framesPerSecond) %
                             static_cast<unsigned>(m_frameCount));
    }
    if (k == m_currentFrame) return;

    // With an external index the clock merely decides when to look; the mode and the end handler
    // are passed over, and an index out of range hides the sprite.
    if (m_useExtern) {
        if (m_externIndex < 0 || m_externIndex >= m_frameCount) {
            hideTarget();
        } else if (m_externIndex != m_currentFrame) {
            showFrame(m_externIndex);
        }
        return;
    }

    const bool wrapped = k < m_currentFrame;
    switch (m_animation->mode) {
        case AnimationPod::kLoop:
            if (wrapped && m_endPending) {
                // Cleared before the call, because a handler that calls changeAnimation sets it
                // again for the new animation. Returning after the handler also keeps a k worked
                // out for the old animation from being shown.
                m_endPending = false;
                if (callEndHandler()) return;  // the frame stays for this step
            }
            showFrame(k);
            break;
        case AnimationPod::kPlayOnce:
            if (!wrapped) {
                showFrame(k);
                break;
            }
            // Set before the handler runs, so that a handler switching animations gets it reset by
            // takeAnimation.
            m_done = true;
            if (m_endPending) {
                m_endPending = false;
                if (callEndHandler()) return;  // the last frame stays shown
            }
            hideTarget();
            break;
        case AnimationPod::kHoldLast:
            if (!wrapped) {
                showFrame(k);
                break;
            }
            if (m_endPending) {
                m_endPending = false;
                if (callEndHandler()) return;
            }
            // A long step can wrap before the last frame was reached, so that frame is shown now.
            if (m_currentFrame != m_frameCount - 1) showFrame(m_frameCount - 1);
            break;
        default:
            hideTarget();
            break;
    }
}

// Returns 2 while the sheet is loading (setResource will use the new name), 0 when no such
// animation is found and 1 once switched. After 0 there is no animation, and step changes nothing.
int ResSpriteAnimate::changeAnimation(const char* name) {
    m_animation = nullptr;
    m_animName = name ? name : "";
    if (m_waiting) return 2;
    AnimationPod* animation = m_sheet ? m_sheet->GetAnimationByName(m_animName.c_str()) : nullptr;
    if (!animation) return 0;
    // No frame is current, so frame 0 counts as a change in the next step.
    m_currentFrame = -1;
    m_endPending = true;
    m_elapsed = 0.0f;
    m_ghostLastTime = -10000.0f;
    takeAnimation(animation);
    // A uniform animation starts from an empty sprite (frame 0 comes with the next step); a
    // weighted one keeps its frame until then.
    if (!animation->weighted) hideTarget();
    return 1;
}

void ResSpriteAnimate::setSpeedUpRatio(float ratio) {
    // Zero, negative and NaN ratios become 1. The elapsed time is not rescaled, so a change in
    // mid-play can jump: 0.33 seconds into 8 frames over 0.8 is frame 3 at ratio 1 and frame 6 at
    // ratio 2.
    if (!(ratio > 0.0f)) ratio = 1.0f;
    m_speedUpRatio = ratio;
    if (m_animation) m_framesPerSecond = m_cycle > 0.0f ? ratio * m_frameCount / m_cycle : 0.0f;
}

void ResSpriteAnimate::resizeGhostLists() {
    // A negative count is taken as 0; cast directly it would become a huge size.
    const std::size_t n = m_ghostCount > 0 ? static_cast<std::size_t>(m_ghostCount) : 0;
    m_ghostQuads.resize(n, e2d::VertexQuad());
    m_ghostTextures.resize(n, nullptr);
}

void ResSpriteAnimate::dropGhostHook() {
    if (!m_ghostTarget) return;
    // The hook is cleared only while it is still this action's own, since another may have
    // replaced it. The hooked sprite is tracked apart from m_sprite, which startWithTarget can
    // change.
    if (m_ghostTarget->getExtendDraw() == this) m_ghostTarget->setExtendDraw(nullptr);
    m_ghostTarget->release();
    m_ghostTarget = nullptr;
}

void ResSpriteAnimate::setGhostingEffect(bool on) {
    if (!m_sprite) {
        E2D_ASSERT(false, "UiResSpriteAnimate::setGhostingEffect needs a target");
        return;
    }
    m_ghostCounter1 = 0;
    resizeGhostLists();
    // Dropping the old hook first lets the effect be switched on twice, or moved to a new sprite,
    // without leaking a reference.
    dropGhostHook();
    if (on) {
        m_sprite->setExtendDraw(this);
        m_ghostTarget = m_sprite;
        m_ghostTarget->retain();
    }
    m_ghosting = on ? 1 : 0;
    m_ghostCounter2 = 0;
    m_ghostLastTime = 0.0f;
}

void ResSpriteAnimate::setGhostParam(float value, int count, int intValue) {
    m_ghostValue = value;
    m_ghostCount = count;
    m_ghostInt = intValue;
    // Keeps both lists as long as the new count; entries below it survive and added ones start
    // empty.
    resizeGhostLists();
}
