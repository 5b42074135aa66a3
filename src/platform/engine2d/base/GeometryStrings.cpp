#include "platform/engine2d/base/GeometryStrings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace e2d {

namespace {

// A cursor over the text; every step leaves it unchanged on failure only where it says so.
class Scanner {
public:
    explicit Scanner(const std::string& text) : m_p(text.c_str()), m_end(text.c_str() + text.size()) {}

    void skipBlanks() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r' || *m_p == '\v' ||
                               *m_p == '\f'))
            ++m_p;
    }

    bool take(char c) {
        skipBlanks();
        if (m_p >= m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }

    // A decimal float of the syntax above, converted by strtof over exactly the span found.
    bool number(float& out) {
        skipBlanks();
        const char* start = m_p;
        const char* q = m_p;
        if (q < m_end && (*q == '+' || *q == '-')) ++q;
        const char* digits = q;
        while (q < m_end && isDigit(*q)) ++q;
        bool any = q > digits;
        if (q < m_end && *q == '.') {
            ++q;
            const char* fraction = q;
            while (q < m_end && isDigit(*q)) ++q;
            any = any || q > fraction;
        }
        if (!any) return false;
        if (q < m_end && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            if (e < m_end && (*e == '+' || *e == '-')) ++e;
            const char* expDigits = e;
            while (e < m_end && isDigit(*e)) ++e;
            if (e > expDigits) q = e;
        }
        // The text is terminated (a std::string), and the span is a whole number of this
        // syntax, so strtof stops exactly at its end.
        char* stop = nullptr;
        errno = 0;
        const float v = std::strtof(start, &stop);
        if (stop != q) return false;
        if (errno == ERANGE && std::isinf(v)) return false;
        out = v;
        m_p = q;
        return true;
    }

    // Only blanks are left.
    bool atEnd() {
        skipBlanks();
        return m_p == m_end;
    }

    // An embedded NUL ends the text for strtof: such texts are refused as a whole.
    bool hasNul() const {
        for (const char* p = m_p; p < m_end; ++p)
            if (*p == '\0') return true;
        return false;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    const char* m_p;
    const char* m_end;
};

// "{a, b}" at the cursor.
bool pair(Scanner& s, float& a, float& b) {
    return s.take('{') && s.number(a) && s.take(',') && s.number(b) && s.take('}');
}

}  // namespace

Vec2 PointFromString(const std::string& text) {
    Scanner s(text);
    float x = 0.0f, y = 0.0f;
    if (s.hasNul() || !pair(s, x, y) || !s.atEnd()) return Vec2::ZERO;
    return Vec2(x, y);
}

Size SizeFromString(const std::string& text) {
    Scanner s(text);
    float w = 0.0f, h = 0.0f;
    if (s.hasNul() || !pair(s, w, h) || !s.atEnd()) return Size::ZERO;
    return Size(w, h);
}

Rect RectFromString(const std::string& text) {
    Scanner s(text);
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    if (s.hasNul() || !s.take('{') || !pair(s, x, y) || !s.take(',') || !pair(s, w, h) || !s.take('}') || !s.atEnd())
        return Rect::ZERO;
    return Rect(x, y, w, h);
}

}  // namespace e2d
