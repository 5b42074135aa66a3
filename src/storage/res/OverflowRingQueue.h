#pragma once
// A ring queue that never refuses or drops an entry: while its ring is full (or while older
// entries already wait beside it) a push goes to an overflow list, and pops take the ring's
// entries first and then the overflow's, so the order stays first in, first out. Every push
// and pop must hold the one mutex of the queue's owner; the overflow is not lock-free.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "storage/res/RingQueue.h"

template <typename T>
class OverflowRingQueue {
public:
    explicit OverflowRingQueue(uint32_t capacity) : m_ring(capacity) {}
    OverflowRingQueue(const OverflowRingQueue&) = delete;
    OverflowRingQueue& operator=(const OverflowRingQueue&) = delete;

    void push(const T& value) {
        // Once something waits in the overflow, newer entries queue behind it there.
        if (!m_overflow.empty() || !m_ring.push(value)) m_overflow.push_back(value);
    }

    bool pop(T& out) {
        if (m_ring.pop(out)) {
            // Refill the ring from the overflow so it stays the working store.
            while (!m_overflow.empty() && m_ring.push(m_overflow.front())) m_overflow.pop_front();
            return true;
        }
        if (m_overflow.empty()) return false;
        out = m_overflow.front();
        m_overflow.pop_front();
        return true;
    }

    bool empty() const { return m_ring.empty() && m_overflow.empty(); }
    std::size_t size() const { return m_ring.size() + m_overflow.size(); }
    std::size_t overflowSize() const { return m_overflow.size(); }
    uint32_t capacity() const { return m_ring.capacity(); }

private:
    RingQueue<T> m_ring;
    std::deque<T> m_overflow;
};
