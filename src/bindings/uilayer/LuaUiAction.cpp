// ui.Action, the finite-time, interval and instant actions, the actions scripts run, and
// ui.ActionManager.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/ScriptHandle.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/actions/Action.h"
#include "platform/engine2d/actions/ActionInterval.h"
#include "platform/engine2d/actions/ActionManager.h"
#include "platform/engine2d/nodes/Node.h"
#include "script/registry/ToluaFix.h"
#include "ui2d/action/Shake.h"

namespace zvb {

namespace {

using e2d::Action;
using e2d::Node;

// These functions take the action as first parameter, where a method call has its self, so
// method<> accepts them below just as it accepts member pointers such as &Action::isDone.
Action* Action_clone(Action* a) { return a->clone(); }
Action* Action_reverse(Action* a) { return a->reverse(); }
Node* Action_getTarget(Action* a) { return a->getTarget(); }
Node* Action_getOriginalTarget(Action* a) { return a->getOriginalTarget(); }
void Action_setTarget(Action* a, Node* n) { a->setTarget(n); }

// The parameters are the script's arguments after the class: ui.MoveBy:create(2, p) arrives as d =
// 2 and delta = p.
e2d::MoveBy* MoveBy_create(float d, e2d::Vec2 delta) { return e2d::MoveBy::create(d, delta); }
e2d::MoveTo* MoveTo_create(float d, e2d::Vec2 p) { return e2d::MoveTo::create(d, p); }
// The digit in such a name is the number of script arguments it takes, which is how classFnByArity
// tells the two forms apart: create(0.5, 2) comes here, create(0.5, 2, 1) goes to ScaleTo_create3.
e2d::ScaleTo* ScaleTo_create2(float d, float s) { return e2d::ScaleTo::create(d, s); }
e2d::ScaleTo* ScaleTo_create3(float d, float sx, float sy) { return e2d::ScaleTo::create(d, sx, sy); }
e2d::ScaleBy* ScaleBy_create2(float d, float s) { return e2d::ScaleBy::create(d, s); }
e2d::ScaleBy* ScaleBy_create3(float d, float sx, float sy) { return e2d::ScaleBy::create(d, sx, sy); }
e2d::RotateTo* RotateTo_create(float d, float deg) { return e2d::RotateTo::create(d, deg); }
e2d::RotateBy* RotateBy_create(float d, float deg) { return e2d::RotateBy::create(d, deg); }
// The opacity is a byte, so what reaches the engine lies within 0 to 255.
e2d::FadeTo* FadeTo_create(float d, uint8_t opacity) { return e2d::FadeTo::create(d, opacity); }
e2d::FadeIn* FadeIn_create(float d) { return e2d::FadeIn::create(d); }
e2d::FadeOut* FadeOut_create(float d) { return e2d::FadeOut::create(d); }
e2d::DelayTime* DelayTime_create(float d) { return e2d::DelayTime::create(d); }
e2d::TargetedAction* TargetedAction_create(Node* target, e2d::FiniteTimeAction* action) {
    return e2d::TargetedAction::create(target, action);
}
Node* TargetedAction_getForcedTarget(e2d::TargetedAction* a) { return a->getForcedTarget(); }

// One strength, or separate x and y values, chosen by the argument count as for ScaleTo.
Shake* Shake_create2(float d, float strength) { return Shake::create(d, strength); }
Shake* Shake_create3(float d, float x, float y) { return Shake::create(d, x, y); }
void Shake_stop(Shake* s) { s->stop(); }

// ui.Sequence:create(a1, a2, ...) or create({a1, a2, ...}): every value must be a finite-time
// action; one that is not returns nothing.
int Sequence_create(lua_State* L) {
    // The number of actions is open, so this reads the Lua stack itself instead of going through
    // classFn<> with a fixed parameter list.
    const BindingInfo* info = currentBinding(L);
    detail::checkClass(L, info);
    // Slot 1 holds the class because of the colon call, so create(a, b) has a top of 3 and an argc
    // of 2.
    const int argc = lua_gettop(L) - 1;
    // Only a call without arguments fails here. An empty table counts as one argument, passes, and
    // ends in Sequence::create with an empty vector.
    if (argc < 1) {
        logWrongArgsClass(info->method, argc, 1);
        return bindingFerror(L, info->binding);
    }
    std::vector<e2d::FiniteTimeAction*> actions;
    // Reads the action at one stack index and appends it only after the conversion succeeded, so
    // the vector keeps the order in which the script gave the actions.
    auto take = [&](int lo) {
        e2d::FiniteTimeAction* a = nullptr;
        if (!Arg<e2d::FiniteTimeAction*>::get(L, lo, &a, info->binding)) return false;
        actions.push_back(a);
        return true;
    };
    // The table form needs the table to be the sole argument. A single action is a userdata, not a
    // table, so create(a1) takes the other branch, and so does a table followed by further
    // arguments.
    if (argc == 1 && lua_istable(L, 2)) {
        // The raw length decides how far the list goes: entries under non-integer keys are not
        // seen, and a list with holes has no dependable end.
        const int n = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, 2, i);
            // The element just pushed is on top, at index 3 here. It is popped before ok is
            // tested, so the stack is level on both ways out; the vector holds the C++ pointer and
            // does not need the Lua value.
            const bool ok = take(lua_gettop(L));
            lua_pop(L, 1);
            if (!ok) return 0;
        }
    } else {
        // Arguments start at slot 2, hence the upper bound of argc + 1: three actions sit in slots
        // 2, 3 and 4. The first one that fails to convert ends the call before any sequence is
        // created.
        for (int lo = 2; lo <= argc + 1; ++lo)
            if (!take(lo)) return 0;
    }
    Push<e2d::Sequence*>::push(L, e2d::Sequence::create(actions));
    return 1;
}

// ui.CallFunc:create(function): the function is called with the action's target when the
// action runs; its handle goes with the last copy of the action.
e2d::CallFunc* CallFunc_create(ScriptFunction function) {
    // The raw number gets a shared owner at once, before the callback that needs it is built.
    SharedScriptHandle handle = makeScriptHandle(function.handle);
    // The capture is by value, so each copy of the callback holds its own share of the handle.
    // Capturing by reference would leave the callback with a dead local once this function
    // returns.
    return e2d::CallFunc::createWithTarget([handle](Node* target) {
        // The state is looked up at the time of the call, not kept from creation, because the
        // action can outlive it; without a state the call is skipped.
        lua_State* S = scriptState();
        if (!S) return;
        // The target must be pushed before callHandle, whose 1 counts it as the function's only
        // argument.
        pushNodeByGUIType(S, target);
        callHandle(handle->get(), 1);
    });
}

// The parameter order is the script's order: action, target, paused.
void ActionManager_addAction(e2d::ActionManager* m, Action* a, Node* target, bool paused) {
    m->addAction(a, target, paused);
}
Action* ActionManager_getActionByTag(e2d::ActionManager* m, int tag, Node* target) {
    return m->getActionByTag(tag, target);
}
// Gives the script the nodes that were paused, which is the kind of list resumeTargets below takes
// back.
std::vector<Node*> ActionManager_pauseAllRunningActions(e2d::ActionManager* m) { return m->pauseAllRunningActions(); }

// resumeTargets(table of nodes): values that are not nodes are skipped.
int ActionManager_resumeTargets(lua_State* L) {
    // Written by hand because the list is read leniently: {a, "x", b} has a length of 3 and
    // resumes a and b, where Sequence_create would give up at the first unfit value.
    const BindingInfo* info = currentBinding(L);
    auto* m = detail::checkSelf<e2d::ActionManager>(L, info);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        logWrongArgs(info->method, argc, 1);
        return bindingFerror(L, info->binding);
    }
    // An argument that is not a table is passed over without a message; only a wrong count is
    // logged.
    if (!lua_istable(L, 2)) return 0;
    std::vector<Node*> targets;
    const int n = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, 2, i);
        const int value = lua_gettop(L);  // tolua++ takes absolute indices only
        tolua_Error err;
        // The nil test has to stand beside the type test, since tolua_isusertype accepts nil as
        // any user type. The pointer test then leaves out a userdata that holds no object.
        if (!lua_isnil(L, value) && tolua_isusertype(L, value, "ui.Node", 0, &err)) {
            if (void* p = tolua_tousertype(L, value, nullptr)) targets.push_back(toSelf<Node>(p));
        }
        // Popped on every pass, whether the value was taken or not; otherwise a long table would
        // use up the stack slots Lua guarantees to a C function.
        lua_pop(L, 1);
    }
    // Reached with an empty vector too, when the table is empty or holds no node.
    m->resumeTargets(targets);
    return 0;
}

}  // namespace

// Classes are registered from base to derived, so a base from this function is in place before a
// class names it. A new class belongs after its base.
void registerUiLayerActions(lua_State* L) {
    // This class and the three abstract steps after it list no create; scripts get actions from
    // the concrete classes, which inherit these members.
    registerClass(L, classSpec<Action, e2d::Ref>("Action", "lua_uiLayer_Action_"),
                  {
                      {"clone", method<&Action_clone>},
                      {"reverse", method<&Action_reverse>},
                      {"isDone", method<&Action::isDone>},
                      {"startWithTarget", method<&Action::startWithTarget>},
                      {"stop", method<&Action::stop>},
                      {"step", method<&Action::step>},
                      {"update", method<&Action::update>},
                      {"getTarget", method<&Action_getTarget>},
                      {"setTarget", method<&Action_setTarget>},
                      {"getOriginalTarget", method<&Action_getOriginalTarget>},
                      {"getTag", method<&Action::getTag>},
                      {"setTag", method<&Action::setTag>},
                  });
    // The type Sequence_create asks of its values. The interval and instant classes below all
    // descend from it, so they can be put in a sequence.
    registerClass(L, classSpec<e2d::FiniteTimeAction, e2d::Action>("FiniteTimeAction", "lua_uiLayer_FiniteTimeAction_"),
                  {
                      {"getDuration", method<&e2d::FiniteTimeAction::getDuration>},
                      {"setDuration", method<&e2d::FiniteTimeAction::setDuration>},
                  });
    registerClass(L,
                  classSpec<e2d::ActionInterval, e2d::FiniteTimeAction>("ActionInterval",
                                                                        "lua_uiLayer_ActionInterval_"),
                  {
                      {"getElapsed", method<&e2d::ActionInterval::getElapsed>},
                      {"initWithDuration", method<&e2d::ActionInterval::initWithDuration>},
                  });
    // Has no members of its own; it links CallFunc to FiniteTimeAction.
    registerClass(L,
                  classSpec<e2d::ActionInstant, e2d::FiniteTimeAction>("ActionInstant", "lua_uiLayer_ActionInstant_"),
                  {});

    registerClass(L, classSpec<e2d::MoveBy, e2d::ActionInterval>("MoveBy", "lua_uiLayer_MoveBy_"),
                  {{"create", classFn<&MoveBy_create>}});
    // The base is MoveBy, not ActionInterval, so create is registered again here; the inherited
    // one would make a MoveBy.
    registerClass(L, classSpec<e2d::MoveTo, e2d::MoveBy>("MoveTo", "lua_uiLayer_MoveTo_"),
                  {{"create", classFn<&MoveTo_create>}});
    // The leading 2 is the argument count of the first function listed, and each further function
    // takes one more.
    registerClass(L, classSpec<e2d::ScaleTo, e2d::ActionInterval>("ScaleTo", "lua_uiLayer_ScaleTo_"),
                  {{"create", classFnByArity<2, &ScaleTo_create2, &ScaleTo_create3>}});
    registerClass(L, classSpec<e2d::ScaleBy, e2d::ScaleTo>("ScaleBy", "lua_uiLayer_ScaleBy_"),
                  {{"create", classFnByArity<2, &ScaleBy_create2, &ScaleBy_create3>}});
    registerClass(L, classSpec<e2d::RotateTo, e2d::ActionInterval>("RotateTo", "lua_uiLayer_RotateTo_"),
                  {{"create", classFn<&RotateTo_create>}});
    registerClass(L, classSpec<e2d::RotateBy, e2d::ActionInterval>("RotateBy", "lua_uiLayer_RotateBy_"),
                  {{"create", classFn<&RotateBy_create>}});
    registerClass(L, classSpec<e2d::FadeTo, e2d::ActionInterval>("FadeTo", "lua_uiLayer_FadeTo_"),
                  {{"create", classFn<&FadeTo_create>}});
    // Its create takes the duration alone and hides the one of FadeTo, which also wants an
    // opacity.
    registerClass(L, classSpec<e2d::FadeIn, e2d::FadeTo>("FadeIn", "lua_uiLayer_FadeIn_"),
                  {{"create", classFn<&FadeIn_create>}});
    registerClass(L, classSpec<e2d::FadeOut, e2d::FadeTo>("FadeOut", "lua_uiLayer_FadeOut_"),
                  {{"create", classFn<&FadeOut_create>}});
    registerClass(L, classSpec<e2d::DelayTime, e2d::ActionInterval>("DelayTime", "lua_uiLayer_DelayTime_"),
                  {{"create", classFn<&DelayTime_create>}});
    // A hand-written function is given with its signature as text, which the classFn<> and
    // method<> entries do without.
    registerClass(L, classSpec<e2d::Sequence, e2d::ActionInterval>("Sequence", "lua_uiLayer_Sequence_"),
                  {{"create", Sequence_create, nullptr,
                   "class (ui.FiniteTimeAction, ...) | (actions: {ui.FiniteTimeAction}) -> ui.Sequence or nil; ui"}});
    registerClass(L,
                  classSpec<e2d::TargetedAction, e2d::ActionInterval>("TargetedAction", "lua_uiLayer_TargetedAction_"),
                  {
                      {"create", classFn<&TargetedAction_create>},
                      {"getForcedTarget", method<&TargetedAction_getForcedTarget>},
                      {"setForcedTarget", method<&e2d::TargetedAction::setForcedTarget>},
                  });
    // Being an instant action it is also a finite-time one, so a script can place a callback
    // between two intervals of a sequence.
    registerClass(L, classSpec<e2d::CallFunc, e2d::ActionInstant>("CallFunc", "lua_uiLayer_CallFunc_"),
                  {{"create", classFn<&CallFunc_create>}});

    // Registers a stop of its own over the one inherited from Action, so the call is made through
    // a Shake pointer.
    registerClass(L, classSpec<Shake, e2d::ActionInterval>("Shake", "lua_uiLayer_Shake_"),
                  {
                      {"create", classFnByArity<2, &Shake_create2, &Shake_create3>},
                      {"stop", method<&Shake_stop>},
                  });

    // There is no create in this list, so a script has to be handed its manager by another
    // binding.
    registerClass(L, classSpec<e2d::ActionManager, e2d::Ref>("ActionManager", "lua_uiLayer_ActionManager_"),
                  {
                      {"addAction", method<&ActionManager_addAction>},
                      {"removeAllActions", method<&e2d::ActionManager::removeAllActions>},
                      {"removeAllActionsFromTarget", method<&e2d::ActionManager::removeAllActionsFromTarget>},
                      {"removeAction", method<&e2d::ActionManager::removeAction>},
                      {"removeActionByTag", method<&e2d::ActionManager::removeActionByTag>},
                      {"getActionByTag", method<&ActionManager_getActionByTag>},
                      {"getNumberOfRunningActionsInTarget",
                       method<&e2d::ActionManager::getNumberOfRunningActionsInTarget>},
                      {"getNumberOfTargets", method<&e2d::ActionManager::getNumberOfTargets>},
                      {"pauseTarget", method<&e2d::ActionManager::pauseTarget>},
                      {"resumeTarget", method<&e2d::ActionManager::resumeTarget>},
                      {"pauseAllRunningActions", method<&ActionManager_pauseAllRunningActions>},
                      {"resumeTargets", ActionManager_resumeTargets, nullptr, "method (targets: {ui.Node}); ui"},
                  });
}

}  // namespace zvb
