/*
 * Maps native classes to the Lua type names that the binding templates use at compile time. Each
 * line specializes LuaType, which turns HasLuaType true and so enables the pointer forms of Arg,
 * Push and UiKind for that class. The same string then serves the argument check, the class
 * description and the reference text, so changing one here changes all three together.
 */
#pragma once
// The Lua types of the 2D engine's classes and of the system's 2D classes.
#include "bindings/common/LuaTypes.h"

// These live at global scope; first declaring them inside zvb would create different classes, and
// the entries below would not match the real ones.
class GameScene;
class ImagePicker;
class ResObj;
class Shake;
class ResService;
class UiCamera;
class UiTexture2D;

namespace e2d {
// Declarations are enough to name a type, but Push<T*> asks std::is_base_of about e2d::Ref for
// classes other than Node, which needs the complete class where the push is instantiated.
class Action;
class ActionInstant;
class ActionInterval;
class ActionManager;
class ApplicationProtocol;
class CallFunc;
class ClippingNode;
class Data;
class DelayTime;
class DrawNode;
class Director;
class Event;
class EventCustom;
class EventDispatcher;
class EventListener;
class EventListenerTouchOneByOne;
class EventTouch;
class FadeIn;
class FadeOut;
class FadeTo;
class FileUtils;
class FiniteTimeAction;
class GLView;
class Label;
class Layer;
class LayerColor;
class MoveBy;
class MoveTo;
class ProgressTimer;
class Node;
class Ref;
class RotateBy;
class RotateTo;
class ScaleBy;
class ScaleTo;
class Scene;
class Scheduler;
class Sequence;
class SimpleAudioEngine;
class Sprite;
class SpriteBatchNode;
class TargetedAction;
class TextFieldTTF;
class Touch;
}  // namespace e2d

namespace zvb {

// For example, classSpec<e2d::Sprite, e2d::Node> takes "ui.Sprite" as its type and "ui.Node" as
// its base from these lines.
ZVB_LUA_TYPE(e2d::Ref, "ui.Ref");
ZVB_LUA_TYPE(e2d::Node, "ui.Node");
ZVB_LUA_TYPE(e2d::Scene, "ui.Scene");
ZVB_LUA_TYPE(e2d::Layer, "ui.Layer");
ZVB_LUA_TYPE(e2d::LayerColor, "ui.LayerColor");
ZVB_LUA_TYPE(e2d::Sprite, "ui.Sprite");
ZVB_LUA_TYPE(e2d::SpriteBatchNode, "ui.SpriteBatchNode");
ZVB_LUA_TYPE(e2d::ProgressTimer, "ui.ProgressTimer");
ZVB_LUA_TYPE(e2d::Label, "ui.Label");
ZVB_LUA_TYPE(e2d::TextFieldTTF, "ui.TextFieldTTF");
ZVB_LUA_TYPE(e2d::ClippingNode, "ui.ClippingNode");
ZVB_LUA_TYPE(e2d::DrawNode, "ui.DrawNode");
ZVB_LUA_TYPE(e2d::Action, "ui.Action");
ZVB_LUA_TYPE(e2d::FiniteTimeAction, "ui.FiniteTimeAction");
ZVB_LUA_TYPE(e2d::ActionInterval, "ui.ActionInterval");
ZVB_LUA_TYPE(e2d::ActionInstant, "ui.ActionInstant");
ZVB_LUA_TYPE(e2d::MoveBy, "ui.MoveBy");
ZVB_LUA_TYPE(e2d::MoveTo, "ui.MoveTo");
ZVB_LUA_TYPE(e2d::ScaleTo, "ui.ScaleTo");
ZVB_LUA_TYPE(e2d::ScaleBy, "ui.ScaleBy");
ZVB_LUA_TYPE(e2d::RotateTo, "ui.RotateTo");
ZVB_LUA_TYPE(e2d::RotateBy, "ui.RotateBy");
ZVB_LUA_TYPE(e2d::FadeTo, "ui.FadeTo");
ZVB_LUA_TYPE(e2d::FadeIn, "ui.FadeIn");
ZVB_LUA_TYPE(e2d::FadeOut, "ui.FadeOut");
ZVB_LUA_TYPE(e2d::DelayTime, "ui.DelayTime");
ZVB_LUA_TYPE(e2d::Sequence, "ui.Sequence");
ZVB_LUA_TYPE(e2d::CallFunc, "ui.CallFunc");
ZVB_LUA_TYPE(e2d::TargetedAction, "ui.TargetedAction");
ZVB_LUA_TYPE(Shake, "ui.Shake");
ZVB_LUA_TYPE(e2d::ActionManager, "ui.ActionManager");
ZVB_LUA_TYPE(e2d::Scheduler, "ui.Scheduler");
ZVB_LUA_TYPE(e2d::Director, "ui.Director");
// The Lua name need not follow the native one: a GLView argument is checked against
// "ui.GLViewProtocol", and scripts see that name in conversion errors.
ZVB_LUA_TYPE(e2d::GLView, "ui.GLViewProtocol");
ZVB_LUA_TYPE(e2d::Event, "ui.Event");
ZVB_LUA_TYPE(e2d::EventTouch, "ui.EventTouch");
ZVB_LUA_TYPE(e2d::EventCustom, "ui.EventCustom");
ZVB_LUA_TYPE(e2d::Touch, "ui.Touch");
ZVB_LUA_TYPE(e2d::EventDispatcher, "ui.EventDispatcher");
ZVB_LUA_TYPE(e2d::EventListener, "ui.EventListener");
ZVB_LUA_TYPE(e2d::EventListenerTouchOneByOne, "ui.EventListenerTouchOneByOne");
ZVB_LUA_TYPE(UiTexture2D, "ui.Texture2D");
ZVB_LUA_TYPE(e2d::FileUtils, "ui.FileUtils");
ZVB_LUA_TYPE(e2d::ApplicationProtocol, "ui.Application");
ZVB_LUA_TYPE(e2d::SimpleAudioEngine, "ui.SimpleAudioEngine");
ZVB_LUA_TYPE(e2d::Data, "ui.Data");

ZVB_LUA_TYPE(UiCamera, "ui.Camera");
ZVB_LUA_TYPE(GameScene, "ui.GameScene");
ZVB_LUA_TYPE(ResService, "ui.ResService");
ZVB_LUA_TYPE(ResObj, "ui.ResObj");
// This name has no "ui." prefix, so checks must use it exactly as written.
ZVB_LUA_TYPE(ImagePicker, "ImagePicker");

}  // namespace zvb
