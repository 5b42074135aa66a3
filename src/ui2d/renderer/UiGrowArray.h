#pragma once
// A growable array of plain records for the renderer's per-frame lists: it keeps its storage
// from frame to frame, doubles when full (from 1) and leaves new records uninitialised, so
// appending one costs only the stores of its fields.
#include <cstring>
#include <memory>
#include <type_traits>

template <typename T>
class UiGrowArray {
    static_assert(std::is_trivially_copyable<T>::value, "plain records only");

public:
    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    size_t size() const { return static_cast<size_t>(m_size); }
    size_t capacity() const { return static_cast<size_t>(m_capacity); }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    void clear() { m_size = 0; }

    void reserve(size_t wanted) {
        const int n = static_cast<int>(wanted);
        if (n <= m_capacity) return;
        int cap = m_capacity ? m_capacity : 1;
        while (cap < n) cap *= 2;
        std::unique_ptr<T[]> grown(new T[static_cast<size_t>(cap)]);
        if (m_size) std::memcpy(static_cast<void*>(grown.get()), m_data.get(), sizeof(T) * static_cast<size_t>(m_size));
        m_data = std::move(grown);
        m_capacity = cap;
    }
    // A new record at the end, its contents undefined.
    T& append() {
        if (m_size == m_capacity) reserve(static_cast<size_t>(m_size) + 1);
        return m_data[static_cast<size_t>(m_size++)];
    }
    // A new record at the end when there is room for it (capacity() > size()).
    T& appendReserved() { return m_data[static_cast<size_t>(m_size++)]; }
    void push_back(const T& v) { append() = v; }
    // `n` records; those past the old size are undefined.
    void resize(size_t n) {
        reserve(n);
        m_size = static_cast<int>(n);
    }
    void assign(const T* src, size_t n) {
        m_size = 0;
        reserve(n);
        if (n) std::memcpy(static_cast<void*>(m_data.get()), src, sizeof(T) * n);
        m_size = static_cast<int>(n);
    }

private:
    std::unique_ptr<T[]> m_data;
    int m_size = 0;
    int m_capacity = 0;
};
