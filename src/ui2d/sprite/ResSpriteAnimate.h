#pragma once
// The sprite animation action: plays one named animation of a zsprite sheet on a 2D sprite.
// It asks the zsprite manager for the sheet, and once the sheet is there picks, each step,
// the frame for the elapsed time and shows it on its target. Frames take equal shares of the
// cycle, or their own weights through a table of end times; the animation loops, plays once
// (then the sprite shows nothing and the action is done) or holds its last frame; a speed-up
// ratio, a frame chosen from outside, a Lua handler at the end of the first cycle and one
// when the sheet arrives.
//
// The elapsed time counts from the start, also while the sheet is still on its way, so a
// late sheet starts at the phase the time gives. The action keeps its target (a 2D sprite)
// referenced from its start to its stop.
//
// Main thread only.
#include <string>
#include <vector>

#include "base/ZorvStackStringT.h"
#include "platform/engine2d/actions/Action.h"
#include "platform/engine2d/base/Types.h"
#include "platform/engine2d/nodes/UiDrawProtocol.h"
#include "storage/res/UiResourceProtocol.h"

class UiResZsprite;
class UiTexture2D;
struct AnimationPod;

namespace e2d {
class Sprite;
}

class ResSpriteAnimate : public e2d::ActionInterval, public UiResourceProtocol, public UiDrawProtocol {
public:
    static constexpr float kWaitingDuration = 10.0f;

    // A new action (autoreleased) that has run init.
    static ResSpriteAnimate* create(const char* resName, const char* animName);
    // A new action (autoreleased) without a sheet or an animation yet, as scripts make one
    // before its init.
    static ResSpriteAnimate* create();
    // Null names assert; a null resource name requests nothing. "*" plays the sheet's first
    // animation. Always true.
    bool init(const char* resName, const char* animName);

    void startWithTarget(e2d::Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float time) override { (void)time; }
    bool isDone() const override { return m_done; }
    // A new action on the same sheet and animation with the same ratio, extern index and
    // custom cycle time; no handlers.
    ResSpriteAnimate* clone() const override;
    ResSpriteAnimate* reverse() const override { return nullptr; }

    void setResource(ResObj* resource, void* userData) override;

    // 2 while the sheet is on its way (the name is played when it comes), 0 when the sheet has
    // no animation of that name, 1 when switched. Null empties the stored name.
    int changeAnimation(const char* name);
    void useExternIndex(bool use, int index) {
        m_useExtern = use;
        m_externIndex = index;
    }
    // A ratio not above 0 counts as 1.
    void setSpeedUpRatio(float ratio);
    float getSpeedUpRatio() const { return m_speedUpRatio; }

    // The after-image parameters are kept; nothing draws them yet.
    void setGhostingEffect(bool on);
    void setGhostParam(float value, int count, int intValue);
    void setTrigger(int frame, void* list, int count) {
        (void)frame;
        (void)list;
        (void)count;
    }
    void onDraw(e2d::Renderer* renderer) override { (void)renderer; }

    // The sheet's name; empty without a sheet.
    std::string getResName() const;
    const char* getAnimName() const { return m_animName.c_str(); }

    // Lua handler ids. The end handler replaced keeps its old handler in the script engine
    // (its owner removes it); a load-notify handler replaced is removed.
    void setAnimEndFuncId(int handler) { m_endHandler = handler; }
    int getAnimEndFuncId() const { return m_endHandler; }
    void setLoadNotify(int handler);
    int getLoadNotify() const { return m_loadNotify; }
    void setCustomCycleTime(float seconds) { m_customCycleTime = seconds; }
    float getCustomCycleTime() const { return m_customCycleTime; }

    // State, for the bindings and tests.
    UiResZsprite* getSheet() const { return m_sheet; }
    AnimationPod* getAnimation() const { return m_animation; }
    bool isWaiting() const { return m_waiting; }
    int getCurrentFrame() const { return m_currentFrame; }
    int getFrameCount() const { return m_frameCount; }
    float getCycle() const { return m_cycle; }
    float getFramesPerSecond() const { return m_framesPerSecond; }
    bool isGhosting() const { return m_ghosting != 0; }
    std::size_t getGhostCount() const { return m_ghostQuads.size(); }
    float getGhostLastTime() const { return m_ghostLastTime; }

protected:
    ResSpriteAnimate();
    ~ResSpriteAnimate() override;

private:
    void takeAnimation(AnimationPod* animation);
    void buildTimeTable();
    void showFrame(int index);
    void hideTarget();
    // Calls the end handler with no arguments; false when there is none.
    bool callEndHandler();
    void resizeGhostLists();
    void dropGhostHook();

    ZorvStackStringT<char, 64> m_animName;
    UiResZsprite* m_sheet = nullptr;
    unsigned m_loadRequestId = 0;
    bool m_waiting = false;
    AnimationPod* m_animation = nullptr;
    int m_frameCount = 0;
    float m_framesPerSecond = 0.0f;
    float m_cycle = 0.0f;
    int m_currentFrame = -1;
    bool m_useExtern = false;
    int m_externIndex = -1;
    bool m_endPending = true;
    bool m_done = false;
    int m_endHandler = 0;
    float m_customCycleTime = -1.0f;
    float m_speedUpRatio = 1.0f;
    // End time of each frame within the cycle (weighted timing); one entry per frame.
    std::vector<float> m_timeTable;
    float m_ghostLastTime = 0.0f;
    int m_ghosting = 0;
    float m_ghostValue = 0.05f;
    int m_ghostCount = 4;
    int m_ghostInt = 0;
    std::vector<e2d::VertexQuad> m_ghostQuads;
    std::vector<UiTexture2D*> m_ghostTextures;
    int m_ghostCounter1 = 0, m_ghostCounter2 = 0;
    int m_loadNotify = 0;
    e2d::Sprite* m_sprite = nullptr;  // the target, retained while the action runs on it
    e2d::Sprite* m_ghostTarget = nullptr;  // retained while its extra-draw hook is this
};
