#pragma once
// A string that keeps up to N - 1 characters in an inline buffer and moves to one heap block
// when longer, so the names the system handles by the thousand (types, resources, controls,
// properties) cost no allocation. Holds no shared state; any thread may use its own copies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zorv_detail {
// Logged when a heap block for a long text cannot be had; the string is left empty then.
void stackStringOutOfMemory(std::size_t characters);
}  // namespace zorv_detail

template <typename T, std::size_t N>
class ZorvStackStringT {
    static_assert(N >= 2, "the inline buffer needs room for a character and the terminator");
    typedef std::char_traits<T> Traits;

public:
    ZorvStackStringT() { m_inline[0] = T(); }

    ZorvStackStringT(const T* text) {  // NOLINT: implicit on purpose, names are passed as texts
        m_inline[0] = T();
        if (text) assign(text, Traits::length(text));
    }

    ZorvStackStringT(const T* text, std::size_t n) {
        m_inline[0] = T();
        if (text) assign(text, n);
    }

    // Copies and moves always copy the characters: the copy gets its own buffer, never the
    // other's inline buffer or heap block. The moved-from string keeps its text.
    ZorvStackStringT(const ZorvStackStringT& other) {
        m_inline[0] = T();
        assign(other.m_data, static_cast<std::size_t>(other.m_length));
    }
    ZorvStackStringT(ZorvStackStringT&& other) : ZorvStackStringT(static_cast<const ZorvStackStringT&>(other)) {}

    ZorvStackStringT& operator=(const ZorvStackStringT& other) {
        if (this != &other) assign(other.m_data, static_cast<std::size_t>(other.m_length));
        return *this;
    }
    ZorvStackStringT& operator=(ZorvStackStringT&& other) { return *this = static_cast<const ZorvStackStringT&>(other); }

    // A null text empties the string.
    ZorvStackStringT& operator=(const T* text) {
        if (!text) {
            clear();
            return *this;
        }
        return assign(text, Traits::length(text));
    }

    ~ZorvStackStringT() { releaseHeap(); }

    // The first n characters of text. The text may point into this string's own buffer.
    ZorvStackStringT& assign(const T* text, std::size_t n) {
        if (!text) n = 0;
        if (n > m_capacity) {
            // A larger block is made before the old one goes, so a text taken from this
            // string's own buffer is still readable while it is copied.
            T* old = isHeap() ? m_data : nullptr;
            if (n + 1 > N) {
                T* block = static_cast<T*>(std::malloc((n + 1) * sizeof(T)));
                if (!block) {
                    zorv_detail::stackStringOutOfMemory(n);
                    std::free(old);
                    resetInline();
                    return *this;
                }
                Traits::copy(block, text, n);
                m_data = block;
                m_capacity = n;
            } else {
                Traits::move(m_inline, text, n);
                m_data = m_inline;
                m_capacity = N - 1;
            }
            std::free(old);
        } else if (n) {
            Traits::move(m_data, text, n);
        }
        m_data[n] = T();
        m_length = n;
        return *this;
    }

    // Appends the first n characters of text (which may be this string's own).
    ZorvStackStringT& append(const T* text, std::size_t n) {
        if (!text || !n) return *this;
        const std::size_t len = static_cast<std::size_t>(m_length);
        if (len + n > m_capacity) {
            T* block = static_cast<T*>(std::malloc((len + n + 1) * sizeof(T)));
            if (!block) {
                zorv_detail::stackStringOutOfMemory(len + n);
                return *this;
            }
            Traits::copy(block, m_data, len);
            Traits::copy(block + len, text, n);
            releaseHeap();
            m_data = block;
            m_capacity = len + n;
        } else {
            Traits::move(m_data + len, text, n);
        }
        m_length = len + n;
        m_data[m_length] = T();
        return *this;
    }
    ZorvStackStringT& append(const T* text) { return text ? append(text, Traits::length(text)) : *this; }
    ZorvStackStringT& operator+=(const T* text) { return append(text); }
    ZorvStackStringT& operator+=(T c) { return append(&c, 1); }

    // Empties the text; a heap block is kept for the next assignment.
    void clear() {
        m_length = 0;
        m_data[0] = T();
    }

    const T* c_str() const { return m_data; }
    const T* data() const { return m_data; }
    // Characters may be changed in place (the length stays).
    T* data() { return m_data; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

    std::size_t length() const { return static_cast<std::size_t>(m_length); }
    std::size_t size() const { return static_cast<std::size_t>(m_length); }
    std::size_t capacity() const { return static_cast<std::size_t>(m_capacity); }
    bool empty() const { return m_length == 0; }
    bool isInline() const { return m_data == m_inline; }

    int compare(const T* text) const {
        return text ? compareTexts(m_data, text) : (m_length ? 1 : 0);
    }

    friend bool operator<(const ZorvStackStringT& a, const ZorvStackStringT& b) {
        return compareTexts(a.m_data, b.m_data) < 0;
    }
    friend bool operator==(const ZorvStackStringT& a, const ZorvStackStringT& b) {
        return compareTexts(a.m_data, b.m_data) == 0;
    }
    friend bool operator!=(const ZorvStackStringT& a, const ZorvStackStringT& b) { return !(a == b); }
    friend bool operator==(const ZorvStackStringT& a, const T* b) { return a.compare(b) == 0; }
    friend bool operator!=(const ZorvStackStringT& a, const T* b) { return a.compare(b) != 0; }

private:
    bool isHeap() const { return m_data != m_inline; }

    void releaseHeap() {
        if (isHeap()) std::free(m_data);
        resetInlinePointer();
    }
    void resetInlinePointer() {
        m_data = m_inline;
        m_capacity = N - 1;
    }
    void resetInline() {
        resetInlinePointer();
        m_length = 0;
        m_inline[0] = T();
    }

    // Byte-wise (unsigned) compare up to the terminators, like strcmp.
    static int compareTexts(const T* a, const T* b) {
        for (;; ++a, ++b) {
            if (Traits::lt(*a, *b)) return -1;
            if (Traits::lt(*b, *a)) return 1;
            if (*a == T()) return 0;
        }
    }

    uint64_t m_length = 0;
    uint64_t m_capacity = N - 1;
    T* m_data = m_inline;
    T m_inline[N];
};
