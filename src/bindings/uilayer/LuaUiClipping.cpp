// ui.ClippingNode and ui.DrawNode.
#include <vector>

#include "bindings/common/GeneratedBinding.h"
#include "bindings/common/UiLuaTypes.h"
#include "bindings/uilayer/UiLayerClasses.h"
#include "platform/engine2d/nodes/ClippingNode.h"
#include "platform/engine2d/nodes/DrawNode.h"

namespace zvb {

namespace {

using e2d::ClippingNode;
using e2d::DrawNode;

// Chosen when the script passes no stencil; one can be given later with setStencil.
ClippingNode* Clipping_create0() { return ClippingNode::create(); }
ClippingNode* Clipping_create1(e2d::Node* stencil) { return ClippingNode::create(stencil); }
e2d::Node* Clipping_getStencil(ClippingNode* c) { return c->getStencil(); }

DrawNode* Draw_create() { return DrawNode::create(); }
// The draw functions hand the engine's boolean back to the script, so it can tell whether the
// shape was accepted.
bool Draw_drawSolidRect(DrawNode* d, e2d::Vec2 a, e2d::Vec2 b, e2d::Color4F c) { return d->drawSolidRect(a, b, c); }
bool Draw_drawRect(DrawNode* d, e2d::Vec2 a, e2d::Vec2 b, e2d::Color4F c) { return d->drawRect(a, b, c); }
bool Draw_drawSegment(DrawNode* d, e2d::Vec2 a, e2d::Vec2 b, float radius, e2d::Color4F c) {
    return d->drawSegment(a, b, radius, c);
}
bool Draw_drawDot(DrawNode* d, e2d::Vec2 p, float radius, e2d::Color4F c) { return d->drawDot(p, radius, c); }
bool Draw_drawTriangle(DrawNode* d, e2d::Vec2 a, e2d::Vec2 b, e2d::Vec2 c, e2d::Color4F colour) {
    return d->drawTriangle(a, b, c, colour);
}

// drawPolygon(points, fillColour, borderWidth, borderColour): points is a table of {x, y};
// one that is not a vector makes nothing.
int Draw_drawPolygon(lua_State* L) {
    // Written by hand because the points come as a table of any length, which the engine takes as
    // a pointer and a count.
    const BindingInfo* info = currentBinding(L);
    DrawNode* node = detail::checkSelf<DrawNode>(L, info);
    const int argc = lua_gettop(L) - 1;
    // All four arguments are required: the points are in slot 2, the fill in 3, the width in 4 and
    // the border in 5.
    if (argc != 4) {
        logWrongArgs(info->method, argc, 4);
        return bindingFerror(L, info->binding);
    }
    e2d::Color4F fill, border;
    float width = 0;
    // A wrong type is reported and gives the script no value, whereas a wrong count leaves through
    // bindingFerror.
    if (!lua_istable(L, 2)) {
        luaval_to_native_err(L, "table", 2, info->binding);
        return 0;
    }
    // The tests stop at the first failure, so only that argument is converted in vain and the
    // points are not read at all.
    if (!luaval_to_color4f(L, 3, &fill, info->binding) || !luaval_to_float(L, 4, &width, info->binding) ||
        !luaval_to_color4f(L, 5, &border, info->binding))
        return 0;
    std::vector<e2d::Vec2> points;
    // An empty table is let through and calls drawPolygon with a count of 0.
    const int n = static_cast<int>(lua_objlen(L, 2));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, 2, i);
        e2d::Vec2 p;
        // The point just pushed is at index 6, above self and the four arguments. It is popped
        // before the result is tested, which keeps the stack level, and one bad point drops the
        // whole polygon instead of drawing it with a corner less.
        const bool ok = luaval_to_vec2(L, lua_gettop(L), &p, info->binding);
        lua_pop(L, 1);
        if (!ok) return 0;
        points.push_back(p);
    }
    // The array belongs to a local vector, so the pointer is good only until this function
    // returns.
    lua_pushboolean(L, node->drawPolygon(points.data(), static_cast<int>(points.size()), fill, width, border));
    return 1;
}

}  // namespace

// Both classes have Node as their base, which must be registered earlier.
void registerUiLayerClipping(lua_State* L) {
    // create() and create(stencil) are told apart by their count, starting at 0.
    registerClass(L, classSpec<ClippingNode, e2d::Node>("ClippingNode", "lua_uiLayer_ClippingNode_"),
                  {
                      {"create", classFnByArity<0, &Clipping_create0, &Clipping_create1>},
                      {"setStencil", method<&ClippingNode::setStencil>},
                      {"getStencil", method<&Clipping_getStencil>},
                      {"setInverted", method<&ClippingNode::setInverted>},
                      {"isInverted", method<&ClippingNode::isInverted>},
                      {"setAlphaThreshold", method<&ClippingNode::setAlphaThreshold>},
                      {"getAlphaThreshold", method<&ClippingNode::getAlphaThreshold>},
                  });
    // drawPolygon alone carries a signature text, as the other entries are typed C++ functions.
    registerClass(L, classSpec<DrawNode, e2d::Node>("DrawNode", "lua_uiLayer_DrawNode_"),
                  {
                      {"create", classFn<&Draw_create>},
                      {"drawSolidRect", method<&Draw_drawSolidRect>},
                      {"drawRect", method<&Draw_drawRect>},
                      {"drawSegment", method<&Draw_drawSegment>},
                      {"drawDot", method<&Draw_drawDot>},
                      {"drawTriangle", method<&Draw_drawTriangle>},
                      {"drawPolygon", Draw_drawPolygon, nullptr,
                       "method (points: {{x, y}}, fill: {r, g, b, a} (0-1), borderWidth: number, border: {r, g, b, a} "
                       "(0-1)) -> boolean; ui"},
                      {"clear", method<&DrawNode::clear>},
                      {"getVertexCount", method<&DrawNode::getVertexCount>},
                  });
}

}  // namespace zvb
