// "ui.Camera": the 2D layer's look-at camera.
#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/ui2d/Ui2dClasses.h"
#include "ui2d/scene/UiCamera.h"

namespace zvb {

namespace {

// Makes UiCamera scriptable, with e2d::Ref as its base class. The wrappers restate some camera
// members as free functions that take the camera first and pass vectors and matrices by value; the
// other members go into the table directly as member pointers. A script call is looked up in that
// table, has its arguments converted by the binding template and ends in a single camera call, so
// nothing is stored on this side.
void Camera_restore(UiCamera* c) { c->restore(); }
void Camera_init(UiCamera* c) { c->init(); }
rt::Vector3f Camera_getEye(UiCamera* c) { return c->getEye(); }
void Camera_setEye(UiCamera* c, rt::Vector3f eye) { c->setEye(eye); }
void Camera_setOffset(UiCamera* c, e2d::Vec2 offset) { c->setOffset(offset); }
void Camera_setViewMatrix(UiCamera* c, e2d::Mat4 view) { c->setViewMatrix(view); }

}  // namespace

}  // namespace zvb

int lua_register_ui2d_Camera(lua_State* L) {
    using namespace zvb;
    registerClass(L, classSpec<UiCamera, e2d::Ref>("Camera", "lua_ui2d_Camera_"),
                  {
                      {"new", constructor<UiCamera, &newAutoreleased<UiCamera>>, "constructor"},
                      {"restore", method<&Camera_restore>},
                      {"init", method<&Camera_init>},
                      {"getEye", method<&Camera_getEye>},
                      {"setEye", method<&Camera_setEye>},
                      {"setEyeXY", method<&UiCamera::setEyeXY>},
                      {"setOffset", method<&Camera_setOffset>},
                      {"pitch", method<&UiCamera::pitch>},
                      {"yaw", method<&UiCamera::yaw>},
                      {"roll", method<&UiCamera::roll>},
                      {"setScale", method<&UiCamera::setScale>},
                      {"getScale", method<&UiCamera::getScale>},
                      {"setViewMatrix", method<&Camera_setViewMatrix>},
                      {"setDirty", method<&UiCamera::setDirty>},
                      {"isDirty", method<&UiCamera::isDirty>},
                      {"setUpdateFlag", method<&UiCamera::setUpdateFlag>},
                      {"getUpdateFlag", method<&UiCamera::getUpdateFlag>},
                  });
    // To Lua, a C function's return of 1 means that the value on top of the stack is its result.
    return 1;
}

