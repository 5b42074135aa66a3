/*
 * Turns particle values into text and back, compares and combines them, and builds scattered
 * directions. The parsers read with sscanf what the ToString overloads print, so both sides must
 * keep the same component order and blank separator. The vector, colour and rectangle work is
 * stateless; what persists between calls is the shared text buffer and the rand() sequence. The
 * prefix and suffix tests reuse ToLowerCase on a copy, so their arguments stay unchanged.
 */
#include "effects/particle/UiParticleHelper.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The one text buffer of the ToString forms.
char s_text[256];

// The format must consume exactly one double; a float argument is widened on the way in.
const char* format(const char* fmt, double a) {
    std::snprintf(s_text, sizeof(s_text), fmt, a);
    return s_text;
}

const char kTrimmed[] = " \t\r";
}  // namespace

double UiParticleHelper::UnitRandom() { return static_cast<double>(std::rand()) / 2147483648.0; }

// A draw of 0 gives -1, a draw of 0.5 gives 0, and 1 is never reached.
double UiParticleHelper::SymmetricRandom() { return 2.0 * UnitRandom() - 1.0; }

// The tolerance is absolute, not relative: 0.5 and 0.500005 match, but near 1000 neighbouring
// floats are already about 0.00006 apart, so there it amounts to an exact compare. NaN equals
// nothing, itself included.
bool UiParticleHelper::IsEqual(float a, float b) {
    const float d = a - b;
    return d >= -FLOAT_TOLERANCE && d <= FLOAT_TOLERANCE;
}

bool UiParticleHelper::IsEqual(const e2d::Vec2& a, const e2d::Vec2& b) { return IsEqual(a.x, b.x) && IsEqual(a.y, b.y); }

bool UiParticleHelper::IsEqual(const e2d::Vec3& a, const e2d::Vec3& b) {
    return IsEqual(a.x, b.x) && IsEqual(a.y, b.y) && IsEqual(a.z, b.z);
}

bool UiParticleHelper::IsEqual(const e2d::Color4F& a, const e2d::Color4F& b) {
    return IsEqual(a.r, b.r) && IsEqual(a.g, b.g) && IsEqual(a.b, b.b) && IsEqual(a.a, b.a);
}

e2d::Vec2* UiParticleHelper::ParseVec2(const char* text, e2d::Vec2* target) {
    // sscanf stops at the first thing that is not a number, so "5" sets x and leaves y, and so
    // does "5,7" because of the comma.
    if (text && target) std::sscanf(text, "%f %f", &target->x, &target->y);
    return target;
}

e2d::Vec3* UiParticleHelper::ParseVec3(const char* text, e2d::Vec3* target) {
    if (text && target) std::sscanf(text, "%f %f %f", &target->x, &target->y, &target->z);
    return target;
}

e2d::Color4F* UiParticleHelper::ParseColor(const char* text, e2d::Color4F* target) {
    if (text && target) std::sscanf(text, "%f %f %f %f", &target->r, &target->g, &target->b, &target->a);
    return target;
}

e2d::Rect* UiParticleHelper::ParseRect(const char* text, e2d::Rect* target) {
    if (!target) return nullptr;
    // The defaults live in locals, so the target's old value never survives: "0 0 10" gives origin
    // (0, 0) and size 10 x 32. The corners are not sorted; x2 below x1 gives a negative width.
    float x1 = -32.0f, y1 = -32.0f, x2 = 32.0f, y2 = 32.0f;
    if (text) std::sscanf(text, "%f %f %f %f", &x1, &y1, &x2, &y2);
    target->origin = e2d::Vec2(x1, y1);
    target->size = e2d::Size(x2 - x1, y2 - y1);
    return target;
}

bool UiParticleHelper::ParseBool(const char* text) {
    return text && (std::strncmp(text, "true", 4) == 0 || std::strncmp(text, "True", 4) == 0);
}

const char* UiParticleHelper::ToString(float value) { return format("%.2f", value); }

const char* UiParticleHelper::ToString(int value) {
    std::snprintf(s_text, sizeof(s_text), "%d", value);
    return s_text;
}

const char* UiParticleHelper::ToString(bool value) { return value ? "true" : "false"; }

const char* UiParticleHelper::ToString(const e2d::Vec2& v) {
    std::snprintf(s_text, sizeof(s_text), "%.2f %.2f", v.x, v.y);
    return s_text;
}

const char* UiParticleHelper::ToString(const e2d::Vec3& v) {
    std::snprintf(s_text, sizeof(s_text), "%.2f %.2f %.2f", v.x, v.y, v.z);
    return s_text;
}

// Four floats of the largest size take about 175 characters, so the text fits the buffer.
const char* UiParticleHelper::ToString(const e2d::Color4F& c) {
    std::snprintf(s_text, sizeof(s_text), "%.2f %.2f %.2f %.2f", c.r, c.g, c.b, c.a);
    return s_text;
}

// Writes the far corner instead of the size, as ParseRect expects: origin (1, 2) with size (3, 4)
// becomes "1.00 2.00 4.00 6.00".
const char* UiParticleHelper::ToString(const e2d::Rect& r) {
    std::snprintf(s_text, sizeof(s_text), "%.2f %.2f %.2f %.2f", r.origin.x, r.origin.y, r.origin.x + r.size.width,
                  r.origin.y + r.size.height);
    return s_text;
}

void UiParticleHelper::Trim(std::string& text, bool left, bool right) {
    if (right) {
        const std::size_t last = text.find_last_not_of(kTrimmed);
        // With nothing but trimmed characters the search gives npos, and erasing from 0 empties
        // the text. A line feed is not in the set, so it stays and stops the trimming.
        text.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (left) text.erase(0, text.find_first_not_of(kTrimmed));
}

void UiParticleHelper::ToLowerCase(std::string& text) {
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void UiParticleHelper::ToUpperCase(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool UiParticleHelper::StartsWith(const std::string& text, const std::string& pattern, bool lowerCase) {
    if (pattern.empty() || pattern.size() > text.size()) return false;
    std::string start = text.substr(0, pattern.size());
    if (lowerCase) ToLowerCase(start);
    return start == pattern;
}

bool UiParticleHelper::EndsWith(const std::string& text, const std::string& pattern, bool lowerCase) {
    // The size test must come first, or the subtraction below would wrap around. With lowerCase
    // on, "Fire.XML" ends with ".xml" but not with ".XML".
    if (pattern.empty() || pattern.size() > text.size()) return false;
    std::string end = text.substr(text.size() - pattern.size());
    if (lowerCase) ToLowerCase(end);
    return end == pattern;
}

void UiParticleHelper::Split(std::vector<std::string>& out, const std::string& text, const std::string& delimiters,
                             unsigned maxSplits, bool keepDelimiters) {
    out.clear();
    out.reserve(maxSplits ? maxSplits + 1 : 10);
    // "No position" is npos for both the start and a found delimiter, so once the start runs
    // past the last delimiter run the two compare equal and the loop ends without an empty
    // last piece.
    std::size_t start = 0;
    unsigned splits = 0;
    for (;;) {
        const std::size_t pos = text.find_first_of(delimiters, start);
        if (pos == start) {
            if (start == std::string::npos) break;
            // A leading run is skipped without a piece, yet it still counts as a step toward
            // maxSplits.
            start = text.find_first_not_of(delimiters, pos);
        } else if (pos == std::string::npos || (maxSplits && splits == maxSplits)) {
            // The rest is taken as it stands, delimiters included: "a b c" with maxSplits 1 gives
            // "a" and "b c".
            out.push_back(text.substr(start));
            break;
        } else {
            out.push_back(text.substr(start, pos - start));
            const std::size_t next = text.find_first_not_of(delimiters, pos);
            // The whole run is one piece: "a, b" split at ", " gives "a", ", " and "b". A run that
            // ends the text is taken up to the end.
            if (keepDelimiters) out.push_back(text.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
            start = next;
        }
        ++splits;
    }
}

e2d::Vec3* UiParticleHelper::Perpendicular(e2d::Vec3* out, const e2d::Vec3* in) {
    if (!out || !in) return nullptr;
    e2d::Vec3 p = in->cross(e2d::Vec3(1.0f, 0.0f, 0.0f));
    // An input along the x axis has a cross product near zero with that axis, too short to
    // normalize, so the y axis steps in: (2, 0, 0) gives (0, 0, 2), then (0, 0, 1). The input must
    // not be zero, since both products would then vanish.
    if (p.lengthSquared() < 0.000001f) p = in->cross(e2d::Vec3(0.0f, 1.0f, 0.0f));
    p.normalize();
    *out = p;
    return out;
}

e2d::Vec3* UiParticleHelper::RandomDeviant(float degrees, const e2d::Vec3* up, e2d::Vec3* out, const e2d::Vec3* base) {
    // Returns before the draw, so a call with a null pointer does not advance the random sequence.
    if (!up || !out || !base) return nullptr;
    // A full turn in radians, so every side is equally likely. Only the side is random; a caller
    // wanting a filled cone must vary the degrees itself.
    const float spin = static_cast<float>(UnitRandom() * 6.283185307179586);
    const e2d::Vec3 axis = e2d::Quaternion(*base, spin) * *up;
    const e2d::Quaternion tilt(axis, degrees * DEG_TO_RAD);
    *out = tilt * *base;
    return out;
}

void UiParticleHelper::SaturateColor(e2d::Color4F& c) {
    float* parts[4] = {&c.r, &c.g, &c.b, &c.a};
    for (float* p : parts) {
        // NaN fails both tests and passes through unchanged.
        if (*p < 0.0f) *p = 0.0f;
        if (*p > 1.0f) *p = 1.0f;
    }
}

// Alpha is added like the other parts and nothing is clamped, so 0.8 + 0.5 stays 1.3 until
// SaturateColor. The sum is complete before it is stored, so out may be a or b.
void UiParticleHelper::AddColour(e2d::Color4F& out, const e2d::Color4F& a, const e2d::Color4F& b) {
    out = e2d::Color4F(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}

// Parts may go below 0, for example 0.2 - 0.5 gives -0.3, which SaturateColor would raise to 0.
void UiParticleHelper::SubColour(e2d::Color4F& out, const e2d::Color4F& a, const e2d::Color4F& b) {
    out = e2d::Color4F(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}

// Alpha is scaled too, so a factor of 0.5 halves the opacity along with the colour.
void UiParticleHelper::ScaleColour(e2d::Color4F& c, float factor) {
    c = e2d::Color4F(c.r * factor, c.g * factor, c.b * factor, c.a * factor);
}
