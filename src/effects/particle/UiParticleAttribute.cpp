/*
 * Moves dynamic values between one-line text, live objects and XML elements, and settles who owns
 * them on the way. Reading splits the text at its first colon, picks the kind by the hash of the
 * word before it and passes the rest to the new value as keyed attributes; writing builds the same
 * forms from the value's getters. Values are drawn from the particle data manager and go back to
 * it when refused or returned.
 */
#include "effects/particle/UiParticleAttribute.h"

#include <cstring>

#include <tinyxml2.h>

#include "base/FileNameHash.h"
#include "effects/particle/DynamicAttribute.h"
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"

namespace {
// The longest kind word, and the longest "min" text of a random value, that are read.
const std::size_t kMaxWord = 63;
}  // namespace

void UiParticleAttribute::AdoptDynAttrib(unsigned keyHash, DynamicAttribute* value) {
    if (!value) return;
    // Only a refusal may recycle: a value that SetDynAttrib kept already belongs to the object,
    // and as a spare it could be handed to a second holder.
    if (!SetDynAttrib(keyHash, value)) UiParticleDataManager::SharedParticleDataMgr()->RecycleDynamicAttribute(value);
}

void UiParticleAttribute::ReturnDynamicAttribute(DynamicAttribute*& value) {
    if (!value) return;
    // Asking for the manager would make a new one just to hold a spare.
    if (UiParticleDataManager::exists())
        UiParticleDataManager::SharedParticleDataMgr()->RecycleDynamicAttribute(value);
    else
        delete value;
    // Clears the holder's own pointer, so a second call does nothing instead of listing one value
    // twice among the spares.
    value = nullptr;
}

DynamicAttribute* UiParticleAttribute::ParseDynamicAttribute(const char* text) {
    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    // "random:1,2" splits into the word "random" and the payload "1,2"; later colons stay in the
    // payload.
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    if (!colon) return manager->CreateDynamicAttribute(DAT_FIXED);
    const std::size_t wordLength = static_cast<std::size_t>(colon - text);
    const char* payload = colon + 1;
    // A word of 63 characters plus its terminator just fills the 64-byte buffer; a longer one
    // matches no kind and would overrun it.
    if (wordLength > kMaxWord) return manager->CreateDynamicAttribute(DAT_FIXED);
    char word[kMaxWord + 1];
    std::memcpy(word, text, wordLength);
    word[wordLength] = '\0';

    switch (hashFileName(word)) {
        case UiParticleKeyHash("random"): {
            DynamicAttribute* value = manager->CreateDynamicAttribute(DAT_RANDOM);
            // Without a comma neither bound is set, so "random:5" gives a random value with both
            // bounds at 0.
            if (const char* comma = std::strchr(payload, ',')) {
                char min[kMaxWord + 1];
                std::size_t minLength = static_cast<std::size_t>(comma - payload);
                if (minLength > kMaxWord) minLength = kMaxWord;
                std::memcpy(min, payload, minLength);
                min[minLength] = '\0';
                value->SetAttribute(UiParticleKey::min, min);
                value->SetAttribute(UiParticleKey::max, comma + 1);
            }
            return value;
        }
        case UiParticleKeyHash("fixed"): {
            DynamicAttribute* value = manager->CreateDynamicAttribute(DAT_FIXED);
            value->SetAttribute(UiParticleKey::value, payload);
            return value;
        }
        case UiParticleKeyHash("curve_linear"):
        case UiParticleKeyHash("curve_spline"): {
            DynamicAttribute* value = manager->CreateDynamicAttribute(DAT_CURVED);
            // The interpolation has to come before the points, because changing it empties them.
            // Linear is set explicitly too: a recycled value keeps its former interpolation
            // through Reset and might still be a spline.
            value->SetInterpolationType(hashFileName(word) == UiParticleKeyHash("curve_spline") ? IT_SPLINE : IT_LINEAR);
            value->SetAttribute(UiParticleKey::point_list, payload);
            return value;
        }
        default:
            return manager->CreateDynamicAttribute(DAT_FIXED);
    }
}

void UiParticleAttribute::GetDynamicAttribute(const DynamicAttribute* value, ZorvStackStringT<char, 1024>& out,
                                              float fallback) {
    out.clear();
    if (!value) {
        out = "fixed:";
        out += UiParticleHelper::ToString(fallback);
        return;
    }
    switch (value->GetType()) {
        case DAT_FIXED:
            out = "fixed:";
            out += UiParticleHelper::ToString(value->GetFixedValue());
            break;
        case DAT_RANDOM:
            out = "random:";
            out += UiParticleHelper::ToString(value->GetMin());
            out += ',';
            out += UiParticleHelper::ToString(value->GetMax());
            break;
        case DAT_CURVED:
            out = value->GetInterpolationType() == IT_SPLINE ? "curve_spline:" : "curve_linear:";
            // The whole list, however long: a cut list would read back with a broken point.
            out += value->GetPointListText().c_str();
            break;
        default:
            break;
    }
}

bool UiParticleAttribute::WriteAttributeText(char* buffer, std::size_t length, const char* text) {
    // strncpy fills the rest of the buffer with zeros after a shorter text, so all `length` bytes
    // must be writable. A null buffer is skipped and still answers true.
    if (buffer) std::strncpy(buffer, text ? text : "", length);
    return true;
}

tinyxml2::XMLElement* UiParticleAttribute::SaveKeyElement(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* parent,
                                                         const char* name, const char* text) {
    if (!document || !parent || !name) return nullptr;
    // The document allocates the element and frees it with itself; the returned pointer is valid
    // only as long as the element exists there.
    tinyxml2::XMLElement* child = document->NewElement(name);
    child->SetText(text ? text : "");
    parent->InsertEndChild(child);
    return child;
}

void UiParticleAttribute::SaveDynElement(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* parent, const char* key,
                                         const DynamicAttribute* value) {
    if (!document || !parent || !key || !value) return;
    tinyxml2::XMLElement* element = document->NewElement("dyn");
    // "type" names the key the value belongs to, while the kind of the value is written by its own
    // SaveScript.
    element->SetAttribute("type", key);
    value->SaveScript(document, element);
    parent->InsertEndChild(element);
}
