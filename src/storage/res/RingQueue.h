#pragma once
// A ring of N entries (N a power of two) between two threads. The read and write indices
// both run modulo 2N and the slot of an index is index & (N - 1), so all N slots are usable:
// the ring is empty when read == write and full when write == read ^ N.
//
// One producer and one consumer may use it without a lock: each side writes only its own
// index, publishing it with release order after the slot is written or read. With several
// producers or consumers, hold one mutex around every push and pop.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class RingQueue {
public:
    // `capacity` is rounded up to a power of two (at least 1).
    explicit RingQueue(uint32_t capacity) : m_capacity(roundUp(capacity)), m_slots(m_capacity) {}
    RingQueue(const RingQueue&) = delete;
    RingQueue& operator=(const RingQueue&) = delete;

    uint32_t capacity() const { return m_capacity; }

    bool empty() const {
        return m_read.load(std::memory_order_acquire) == m_write.load(std::memory_order_acquire);
    }
    bool full() const {
        return m_write.load(std::memory_order_acquire) == (m_read.load(std::memory_order_acquire) ^ m_capacity);
    }
    uint32_t size() const {
        uint32_t w = m_write.load(std::memory_order_acquire);
        uint32_t r = m_read.load(std::memory_order_acquire);
        return (w - r) & (2 * m_capacity - 1);
    }

    // False, leaving the ring as it was, when it is full: an unconsumed entry is never
    // overwritten.
    bool push(const T& value) {
        uint32_t w = m_write.load(std::memory_order_relaxed);
        if (w == (m_read.load(std::memory_order_acquire) ^ m_capacity)) return false;
        m_slots[w & (m_capacity - 1)] = value;
        m_write.store(next(w), std::memory_order_release);
        return true;
    }

    // False when empty.
    bool pop(T& out) {
        uint32_t r = m_read.load(std::memory_order_relaxed);
        if (r == m_write.load(std::memory_order_acquire)) return false;
        out = m_slots[r & (m_capacity - 1)];
        m_read.store(next(r), std::memory_order_release);
        return true;
    }

    // The entry the next pop would take, without taking it. False when empty.
    bool peek(T& out) const {
        uint32_t r = m_read.load(std::memory_order_relaxed);
        if (r == m_write.load(std::memory_order_acquire)) return false;
        out = m_slots[r & (m_capacity - 1)];
        return true;
    }

private:
    static uint32_t roundUp(uint32_t n) {
        uint32_t c = 1;
        while (c < n && c < 0x80000000u) c <<= 1;
        return c;
    }
    uint32_t next(uint32_t index) const { return (index + 1) & (2 * m_capacity - 1); }

    const uint32_t m_capacity;
    std::vector<T> m_slots;
    std::atomic<uint32_t> m_read{0};
    std::atomic<uint32_t> m_write{0};
};
