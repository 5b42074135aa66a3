#pragma once
// The small functions every particle class shares: the text forms of the template keys'
// values, tolerant comparisons (a writer leaves out a key whose value equals its default
// within 0.00001), the two vector constructions that scatter particle directions, colour
// arithmetic and string utilities.
//
// Value texts: numbers "%.2f", integers "%d", bools "true"/"false" (read: true when the text
// begins with "true" or "True"), vectors and colours their components "%.2f" each, separated
// by one blank (read with "%f", missing components keep the target's values), rectangles
// "x1 y1 x2 y2" (origin, then origin + size).
//
// The ToString forms (all but the bool one) write into one static 256-byte buffer that the
// next call overwrites: copy the text before the next call. Main thread only.
//
// Randomness: every particle draw goes through UnitRandom (exactly one rand() each), so an
// effect replays the same from the same srand seed; nothing else in the particle paths may
// call rand().
#include <string>
#include <vector>

#include "platform/engine2d/base/Types.h"

class UiParticleHelper {
public:
    // Degrees to radians, as the particle maths has always used it.
    static constexpr float DEG_TO_RAD = 0.017453f;
    static constexpr float FLOAT_TOLERANCE = 0.00001f;

    // rand() / 2^31, in double so that the largest draw stays below 1: one rand() call.
    static double UnitRandom();
    // 2 x UnitRandom() - 1: one rand() call.
    static double SymmetricRandom();

    static bool IsEqual(float a, float b);
    static bool IsEqual(int a, int b) { return a == b; }
    static bool IsEqual(bool a, bool b) { return a == b; }
    static bool IsEqual(const e2d::Vec2& a, const e2d::Vec2& b);
    static bool IsEqual(const e2d::Vec3& a, const e2d::Vec3& b);
    static bool IsEqual(const e2d::Color4F& a, const e2d::Color4F& b);

    // The numbers of the text read in order over the target's components; a null text or
    // target changes nothing. Each returns the target.
    static e2d::Vec2* ParseVec2(const char* text, e2d::Vec2* target);
    static e2d::Vec3* ParseVec3(const char* text, e2d::Vec3* target);
    static e2d::Color4F* ParseColor(const char* text, e2d::Color4F* target);
    // "x1 y1 x2 y2" over (-32, -32, 32, 32): origin (x1, y1), size (x2 - x1, y2 - y1). Null
    // for a null target.
    static e2d::Rect* ParseRect(const char* text, e2d::Rect* target);
    // True when the text begins with "true" or "True"; a null text is false.
    static bool ParseBool(const char* text);

    static const char* ToString(float value);
    static const char* ToString(int value);
    static const char* ToString(bool value);
    static const char* ToString(const e2d::Vec2& value);
    static const char* ToString(const e2d::Vec3& value);
    static const char* ToString(const e2d::Color4F& value);
    static const char* ToString(const e2d::Rect& value);

    // Removes blanks, tabs and carriage returns from the right end, then from the left end.
    static void Trim(std::string& text, bool left = true, bool right = true);
    static void ToLowerCase(std::string& text);
    static void ToUpperCase(std::string& text);
    // Whether the text begins (ends) with the pattern; with lowerCase the text's part is
    // lowered before the compare, the pattern is not. An empty pattern never matches.
    static bool StartsWith(const std::string& text, const std::string& pattern, bool lowerCase = true);
    static bool EndsWith(const std::string& text, const std::string& pattern, bool lowerCase = true);
    // The pieces of the text between runs of delimiter characters (a run gives no empty
    // piece; leading and trailing runs are dropped). maxSplits 0 splits everywhere, else the
    // rest after that many steps stays one piece. With keepDelimiters each run after the
    // first piece becomes a piece of its own. An empty text gives one empty piece.
    static void Split(std::vector<std::string>& out, const std::string& text, const std::string& delimiters = "\t\n ",
                      unsigned maxSplits = 0, bool keepDelimiters = false);

    // A unit vector at right angles to `in`; null when either pointer is null.
    static e2d::Vec3* Perpendicular(e2d::Vec3* out, const e2d::Vec3* in);
    // `base` tilted by `degrees` toward a random side: `up` turned about `base` by a random
    // angle (one UnitRandom draw) is the axis of the tilt. With `up` at right angles to
    // `base` the result lies exactly `degrees` away from `base`. Null when any pointer is.
    static e2d::Vec3* RandomDeviant(float degrees, const e2d::Vec3* up, e2d::Vec3* out, const e2d::Vec3* base);

    static void SaturateColor(e2d::Color4F& colour);
    static void AddColour(e2d::Color4F& out, const e2d::Color4F& a, const e2d::Color4F& b);
    static void SubColour(e2d::Color4F& out, const e2d::Color4F& a, const e2d::Color4F& b);
    static void ScaleColour(e2d::Color4F& colour, float factor);
};
