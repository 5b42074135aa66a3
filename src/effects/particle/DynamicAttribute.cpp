/*
 * Supplies a particle parameter that is a fixed number, a random one between two bounds, or a
 * curve over x. Text keys fill in the fields, GetValue evaluates them by kind, and the save
 * functions write them back as text or XML. Curve lookups need points sorted by x and, for
 * splines, a spline built from them; ProcessControlPoints does both. Lookups also remember the
 * last x and segment, so whatever changes the points has to forget that memory.
 */
#include "effects/particle/DynamicAttribute.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"

namespace {

// Null and text that doesn't start with a number both give 0.
float readNumber(const char* text) { return text ? static_cast<float>(std::atof(text)) : 0.0f; }

// Control points by x; a NaN x (from a text such as "nan 1") sorts after every number, so the
// order stays a proper one whatever the points are.
bool byX(const e2d::Vec2& a, const e2d::Vec2& b) {
    // Testing a first makes two NaNs compare as equal, which the sort needs for a consistent
    // order.
    if (std::isnan(a.x)) return false;
    if (std::isnan(b.x)) return true;
    return a.x < b.x;
}

void addChild(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element, const char* name, const char* text) {
    tinyxml2::XMLElement* child = document->NewElement(name);
    child->SetText(text);
    element->InsertEndChild(child);
}

// The longest piece of a "point_list" that is read; the rest of a longer piece is ignored.
const std::size_t kMaxPieceLength = 127;

}  // namespace

DynamicAttribute::DynamicAttribute(uint32_t kind) : m_type(kind) {}

// Clears only the fields the new kind uses. Values of other kinds stay behind, and a curve keeps
// its interpolation.
void DynamicAttribute::Reset(uint32_t kind) {
    m_type = kind;
    switch (kind) {
        case DAT_FIXED:
            m_value = 0.0f;
            break;
        case DAT_RANDOM:
            m_min = m_max = 0.0f;
            break;
        case DAT_CURVED:
            ForgetLastLookup();
            m_controlPoints.clear();
            m_spline.Clear();
            break;
        default:
            break;
    }
}

void DynamicAttribute::SetInterpolationType(uint32_t interpolation) {
    // Setting the same interpolation again keeps the points; a real change drops them, so it has
    // to come before points are added.
    if (interpolation == m_interpolation) return;
    // The points were made for the other interpolation, and so was the spline.
    m_controlPoints.clear();
    m_spline.Clear();
    ForgetLastLookup();
    m_interpolation = interpolation;
}

float DynamicAttribute::GetValue(float t) {
    switch (m_type) {
        case DAT_FIXED:
            return m_value;
        case DAT_RANDOM:
            // The subtraction is done in double because the difference of two large floats of
            // opposite sign can overflow a float. With min 2, max 6 and a random 0.25 the result
            // is 3.
            return static_cast<float>(m_min + (static_cast<double>(m_max) - m_min) * UiParticleHelper::UnitRandom());
        case DAT_CURVED:
            return GetCurvedValue(t);
        case DAT_NONE:
            return t;
        default:
            return 0.0f;
    }
}

// Finds the first point whose x lies above the argument and interpolates between it and the one
// before. For linear points (0, 10) and (2, 20), x = 1 stops at index 1 with f = 0.5 and gives 15;
// x = 5 passes both and gives 20; x = -1 extends the first segment with f = -0.5 and gives 5. Each
// call updates the remembered position, so unordered calls give the same results but search from
// the start.
float DynamicAttribute::GetCurvedValue(float x) {
    const std::size_t n = m_controlPoints.size();
    if (n == 0) return 0.0f;
    // Growing x goes on from where the last lookup ended; anything else (NaN too) starts over.
    std::size_t i = (x > m_lastX && m_lastSegment <= n) ? static_cast<std::size_t>(m_lastSegment) : 0;
    // Storing a NaN is harmless: no later x compares greater than it, so the next lookup starts
    // over.
    m_lastX = x;
    while (i < n && !(x < m_controlPoints[i].x)) ++i;
    // An x below the first point has no point before it, so it borrows the first segment.
    if (i == 0) i = 1;
    m_lastSegment = i;
    // Reached past the last point, with a single point, or with a NaN x, for which the loop's
    // comparison never stops; the last y is held.
    if (i >= n) {
        m_lastSegment = n;
        return m_controlPoints[n - 1].y;
    }
    const e2d::Vec2& a = m_controlPoints[i - 1];
    const e2d::Vec2& b = m_controlPoints[i];
    const float span = b.x - a.x;
    // Only below the first point can the span be 0 (the first two points share x): the
    // curve then holds the first point's value there.
    const float f = span != 0.0f ? (x - a.x) / span : 0.0f;
    if (m_interpolation == IT_SPLINE) {
        // The segment number is the index of its left point. A spline not yet built gives 0.
        return m_spline.GetNumPoints() ? m_spline.Interpolate(static_cast<uint32_t>(i - 1), f).y : 0.0f;
    }
    return a.y + (b.y - a.y) * f;
}

void DynamicAttribute::ProcessControlPoints() {
    // Stability lets points that share an x form a step in the order given: with (1, 0) then (1,
    // 5), a lookup at x = 1 passes both and continues from 5.
    std::stable_sort(m_controlPoints.begin(), m_controlPoints.end(), byX);
    if (m_interpolation == IT_SPLINE) {
        m_spline.Clear();
        m_spline.SetDynamicPoint(m_controlPoints);
    }
    // The remembered segment is an index into the old order, so it can't be used after sorting.
    ForgetLastLookup();
}

void DynamicAttribute::CopyAttributesTo(DynamicAttribute* target) const {
    if (!target || target == this) return;
    target->m_type = m_type;
    switch (m_type) {
        case DAT_FIXED:
            target->m_value = m_value;
            break;
        case DAT_RANDOM:
            target->m_min = m_min;
            target->m_max = m_max;
            break;
        case DAT_CURVED:
            // The interpolation has to be set before ProcessControlPoints, which decides by it
            // whether to build a spline.
            target->m_interpolation = m_interpolation;
            target->m_spline = m_spline;
            target->m_controlPoints = m_controlPoints;
            // Sorts the target's copy only; the source may hold points not yet sorted and is left
            // alone.
            target->ProcessControlPoints();
            break;
        default:
            break;
    }
}

// Stores the value whatever the current kind is and doesn't change the kind. False means only that
// the key is unknown.
bool DynamicAttribute::SetAttribute(unsigned keyHash, const char* value) {
    switch (keyHash) {
        case UiParticleKey::value:
            m_value = readNumber(value);
            return true;
        case UiParticleKey::min:
            m_min = readNumber(value);
            return true;
        case UiParticleKey::max:
            m_max = readNumber(value);
            return true;
        case UiParticleKey::points: {
            e2d::Vec2 point;
            UiParticleHelper::ParseVec2(value, &point);
            // Appended unsorted, so ProcessControlPoints has to be called after the last single
            // point; a point_list does that itself.
            m_controlPoints.push_back(point);
            ForgetLastLookup();
            return true;
        }
        case UiParticleKey::point_list: {
            // Each piece is read over the one before it: a piece that lacks a number repeats
            // the previous point's.
            e2d::Vec2 point;
            const char* p = value ? value : "";
            std::string piece;
            for (;;) {
                const char* bar = std::strchr(p, '|');
                const std::size_t length = bar ? static_cast<std::size_t>(bar - p) : std::strlen(p);
                // Empty pieces add no point: "0 1||2 3|" gives two. Points already held are kept,
                // and the list's are added to them.
                if (length) {
                    piece.assign(p, std::min(length, kMaxPieceLength));
                    UiParticleHelper::ParseVec2(piece.c_str(), &point);
                    m_controlPoints.push_back(point);
                }
                if (!bar) break;
                p = bar + 1;
            }
            ProcessControlPoints();
            return true;
        }
        default:
            return false;
    }
}

std::string DynamicAttribute::GetPointListText() const {
    std::string text;
    char piece[128];
    for (const e2d::Vec2& p : m_controlPoints) {
        // Two decimals are kept, so 0.333 comes back as 0.33. The largest float takes 43
        // characters with its sign, so a pair always fits the buffer. The closing bar is harmless
        // when the text is read back, since the empty piece after it is skipped.
        std::snprintf(piece, sizeof(piece), "%.2f %.2f|", p.x, p.y);
        text += piece;
    }
    return text;
}

bool DynamicAttribute::GetAttribute(const char* key, char* buffer, std::size_t length) const {
    if (!key) return false;
    std::string text;
    if (std::strcmp(key, "value") == 0) {
        text = UiParticleHelper::ToString(m_value);
    } else if (std::strcmp(key, "min") == 0) {
        text = UiParticleHelper::ToString(m_min);
    } else if (std::strcmp(key, "max") == 0) {
        text = UiParticleHelper::ToString(m_max);
    } else if (std::strcmp(key, "point_list") == 0) {
        text = GetPointListText();
    } else {
        return false;
    }
    // With a null buffer the call only tells whether the key is known.
    if (buffer) std::strncpy(buffer, text.c_str(), length);
    return true;
}

void DynamicAttribute::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) const {
    if (!document || !element) return;
    switch (m_type) {
        case DAT_FIXED:
            element->SetAttribute("dyn_type", "fixed");
            addChild(document, element, "value", UiParticleHelper::ToString(m_value));
            break;
        case DAT_RANDOM:
            element->SetAttribute("dyn_type", "random");
            addChild(document, element, "min", UiParticleHelper::ToString(m_min));
            addChild(document, element, "max", UiParticleHelper::ToString(m_max));
            break;
        case DAT_CURVED:
            // The interpolation has no element of its own; it is saved as part of the kind's name.
            element->SetAttribute("dyn_type", m_interpolation == IT_SPLINE ? "curve_spline" : "curve_linear");
            for (const e2d::Vec2& p : m_controlPoints) addChild(document, element, "points", UiParticleHelper::ToString(p));
            break;
        default:
            break;
    }
}

// False for a random value or a curve even when every result would equal v.
bool DynamicAttribute::IsFixed(float v) const { return m_type == DAT_FIXED && UiParticleHelper::IsEqual(m_value, v); }

DynamicAttribute* CreateDynamicAttribute(const char* kind) {
    if (!kind) return nullptr;
    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    if (std::strcmp(kind, "fixed") == 0) return manager->CreateDynamicAttribute(DAT_FIXED);
    if (std::strcmp(kind, "random") == 0) return manager->CreateDynamicAttribute(DAT_RANDOM);
    if (std::strcmp(kind, "curved") == 0) {
        // A reused spare keeps its interpolation; a new curve is linear.
        DynamicAttribute* value = manager->CreateDynamicAttribute(DAT_CURVED);
        value->SetInterpolationType(IT_LINEAR);
        return value;
    }
    return nullptr;
}

DynamicAttribute* CloneDynamicAttribute(const DynamicAttribute* source) {
    if (!source) return nullptr;
    // The starting kind doesn't matter, because the copy overwrites it with the source's.
    DynamicAttribute* value = UiParticleDataManager::SharedParticleDataMgr()->CreateDynamicAttribute(DAT_NONE);
    source->CopyAttributesTo(value);
    return value;
}
