#pragma once
// Behaviours for property rows (UiPropertyRow.h) that join one value form to one setter and
// one getter of the node class N: the text is read in the form and handed to the setter, the
// getter's value written in the form. The node is taken to be an N without a check (a set is
// only handed nodes of its kind).
//
//   UiIntForm      "%d", parseInt(text, 0)          UiRealForm   "%.1f", parseReal(text, 0.0)
//   UiBoolForm     "true"/"false", parseBool       UiPointForm  "{%.1f, %.1f}", point parser
//   UiSizeForm     "{%.0f, %.0f}", size parser      UiRectForm   rectangle text and parser
//   UiColor3BForm  RGB colour text (alpha dropped)  UiColor4BForm RGBA colour text
//   UiOpacityForm  integer cut to 8 bits, "%d"      UiTextForm   the text unchanged
#include <string>

#include "platform/engine2d/base/GeometryStrings.h"
#include "platform/engine2d/nodes/Node.h"
#include "ui/properties/UiValueText.h"
#include "ui2d/StrConv.h"

template <class N, void (N::*Set)(int), auto Get>
struct UiIntForm {
    static void set(e2d::Node* node, const char* text) { (static_cast<N*>(node)->*Set)(StrConv::parseInt(text, 0)); }
    static const char* get(e2d::Node* node) { return StrConv::toString(static_cast<int>((static_cast<N*>(node)->*Get)())); }
};

template <class N, void (N::*Set)(float), auto Get>
struct UiRealForm {
    static void set(e2d::Node* node, const char* text) {
        (static_cast<N*>(node)->*Set)(StrConv::parseReal(text, 0.0f));
    }
    static const char* get(e2d::Node* node) {
        return StrConv::toString(static_cast<float>((static_cast<N*>(node)->*Get)()));
    }
};

template <class N, void (N::*Set)(bool), auto Get>
struct UiBoolForm {
    static void set(e2d::Node* node, const char* text) {
        (static_cast<N*>(node)->*Set)(StrConv::parseBool(text, false));
    }
    static const char* get(e2d::Node* node) {
        return StrConv::toString(static_cast<bool>((static_cast<N*>(node)->*Get)()), false);
    }
};

template <class N, void (N::*Set)(const e2d::Vec2&), auto Get>
struct UiPointForm {
    static void set(e2d::Node* node, const char* text) { (static_cast<N*>(node)->*Set)(e2d::PointFromString(text)); }
    static const char* get(e2d::Node* node) { return PointToString((static_cast<N*>(node)->*Get)()); }
};

template <class N, void (N::*Set)(const e2d::Size&), auto Get>
struct UiSizeForm {
    static void set(e2d::Node* node, const char* text) { (static_cast<N*>(node)->*Set)(e2d::SizeFromString(text)); }
    static const char* get(e2d::Node* node) { return SizeToString((static_cast<N*>(node)->*Get)()); }
};

template <class N, void (N::*Set)(const e2d::Rect&), auto Get>
struct UiRectForm {
    static void set(e2d::Node* node, const char* text) { (static_cast<N*>(node)->*Set)(e2d::RectFromString(text)); }
    static const char* get(e2d::Node* node) { return RectToString((static_cast<N*>(node)->*Get)()); }
};

template <class N, void (N::*Set)(const e2d::Color3B&), auto Get>
struct UiColor3BForm {
    static void set(e2d::Node* node, const char* text) { (static_cast<N*>(node)->*Set)(UiColor3BFromString(text)); }
    static const char* get(e2d::Node* node) { return UiColor3BToString((static_cast<N*>(node)->*Get)()); }
};

template <class N, void (N::*Set)(const e2d::Color4B&), auto Get>
struct UiColor4BForm {
    static void set(e2d::Node* node, const char* text) { (static_cast<N*>(node)->*Set)(UiColor4BFromString(text)); }
    static const char* get(e2d::Node* node) { return UiColor4BToString((static_cast<N*>(node)->*Get)()); }
};

template <class N, void (N::*Set)(uint8_t), auto Get>
struct UiOpacityForm {
    static void set(e2d::Node* node, const char* text) { (static_cast<N*>(node)->*Set)(UiOpacityFromString(text)); }
    static const char* get(e2d::Node* node) { return StrConv::toString(static_cast<int>((static_cast<N*>(node)->*Get)())); }
};

// The getter's text is copied into the form's own buffer, so it outlives the node's string.
template <class N, void (N::*Set)(const std::string&), auto Get>
struct UiTextForm {
    static void set(e2d::Node* node, const char* text) { (static_cast<N*>(node)->*Set)(std::string(text ? text : "")); }
    static const char* get(e2d::Node* node) {
        static ZorvStackStringT<char, 256> text;
        text = textOf((static_cast<N*>(node)->*Get)());
        return text.c_str();
    }

private:
    static const char* textOf(const std::string& s) { return s.c_str(); }
    static const char* textOf(const char* s) { return s ? s : ""; }
};
