#pragma once
// The keyed-attribute interface of everything a particle template configures: emitters,
// affectors and renderers. The template reader hands each key element over as the name hash
// of its key and its text (SetAttribute), and each "dyn" element as a ready dynamic value
// (SetDynAttrib through AdoptDynAttrib); the writer calls SaveScript.
//
// How a class declares its keyed attributes:
// - SetAttribute switches over the constants of UiParticleKeys.h, handles its own keys and
//   passes every other key on to its base class; the first base answers false. Values are
//   read with the helpers: UiParticleHelper::ParseBool, ParseVec3, ... and atof / atoi. A key
//   whose value is dynamic takes the one-line text form (ParseDynamicAttribute) and hands the
//   new value to its setter, which deletes the value it held.
// - SetDynAttrib takes the same dynamic keys with a ready value and keeps it (true); for any
//   other key it returns false and takes nothing. Callers hand values over with
//   AdoptDynAttrib, which gives a refused value back to the data manager's spares.
// - GetAttribute compares the key text exactly (strcmp with the key's name), writes its value
//   text with WriteAttributeText and returns true; a dynamic key answers with
//   GetDynamicAttribute and the key's default number. Unknown keys go on to the base class.
// - SaveScript appends the keys whose values differ from their defaults (UiParticleHelper's
//   IsEqual, or DynamicAttribute::IsFixed for a dynamic value) with SaveKeyElement and
//   SaveDynElement, in the order the class's writer lists them.
// - A destroyed emitter or affector gives every dynamic value it holds back with
//   ReturnDynamicAttribute.
#include <cstddef>

#include "base/ZorvStackStringT.h"

class DynamicAttribute;

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class UiParticleAttribute {
public:
    virtual ~UiParticleAttribute() = default;
    // Applies one key given by its name hash; true when the key is known.
    virtual bool SetAttribute(unsigned keyHash, const char* value) = 0;
    // Writes the value text of a key, cut to `length` characters; true when the key is known.
    virtual bool GetAttribute(const char* key, char* buffer, std::size_t length) = 0;
    // Keeps and owns `value` when the key is one of the object's dynamic keys (true);
    // otherwise takes nothing (false).
    virtual bool SetDynAttrib(unsigned keyHash, DynamicAttribute* value) = 0;
    // Appends the object's keys to its element.
    virtual void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) = 0;

    // SetDynAttrib, with a refused value given back to the data manager's spares: whatever the
    // answer, the caller no longer owns `value`.
    void AdoptDynAttrib(unsigned keyHash, DynamicAttribute* value);
    // What a destroyed holder does with each value it holds: back to the data manager's
    // spares (deleted when there is no manager any more); `value` becomes null.
    static void ReturnDynamicAttribute(DynamicAttribute*& value);

    // A new dynamic value from its one-line text form, owned by the caller, never null:
    //   "fixed:N", "random:MIN,MAX", "curve_linear:x y|x y|...", "curve_spline:x y|...".
    // A text without ':' or with another kind word gives a fixed value of 0.
    static DynamicAttribute* ParseDynamicAttribute(const char* text);
    // The one-line text form of `value` into `out`; a null value writes "fixed:" and the
    // number text of `fallback`. A value of another kind leaves `out` empty.
    static void GetDynamicAttribute(const DynamicAttribute* value, ZorvStackStringT<char, 1024>& out, float fallback);

    // Copies `text` into `buffer` cut to `length` characters; the buffer is terminated only
    // when the text is shorter. Returns true (the key was known).
    static bool WriteAttributeText(char* buffer, std::size_t length, const char* text);
    // Appends the child element <name>text</name> to `parent`.
    static tinyxml2::XMLElement* SaveKeyElement(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* parent,
                                                const char* name, const char* text);
    // Appends <dyn type="key" dyn_type="..."> filled by the value's own SaveScript; nothing
    // for a null value.
    static void SaveDynElement(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* parent, const char* key,
                               const DynamicAttribute* value);
};
