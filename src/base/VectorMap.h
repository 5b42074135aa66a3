#pragma once
// A map kept as one contiguous vector of (key, value) pairs in ascending key order, for
// tables that are filled once and read often: lookups bisect, inserts shift the later pairs.
// Holds no shared state.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

template <typename K, typename V, typename Compare = std::less<K>>
class VectorMap {
public:
    typedef K key_type;
    typedef V mapped_type;
    typedef std::pair<K, V> value_type;
    typedef typename std::vector<value_type>::iterator iterator;
    typedef typename std::vector<value_type>::const_iterator const_iterator;

    VectorMap() = default;
    explicit VectorMap(const Compare& compare) : m_compare(compare) {}

    // The first pair whose key is not less than `key`; end() when there is none.
    iterator lower_bound(const K& key) { return m_items.begin() + lowerIndex(key); }
    const_iterator lower_bound(const K& key) const { return m_items.begin() + lowerIndex(key); }

    // The pair with exactly this key, else end().
    iterator find(const K& key) {
        iterator it = lower_bound(key);
        return (it != m_items.end() && !m_compare(key, it->first)) ? it : m_items.end();
    }
    const_iterator find(const K& key) const {
        const_iterator it = lower_bound(key);
        return (it != m_items.end() && !m_compare(key, it->first)) ? it : m_items.end();
    }

    // The value of `key`; a missing key is inserted at its sorted place with a default value.
    V& operator[](const K& key) {
        iterator it = lower_bound(key);
        if (it == m_items.end() || m_compare(key, it->first)) it = m_items.insert(it, value_type(key, V()));
        return it->second;
    }

    iterator erase(const_iterator position) { return m_items.erase(position); }
    iterator erase(iterator position) { return m_items.erase(position); }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    void reserve(std::size_t n) { m_items.reserve(n); }

private:
    // Bisection for the first index whose key is not less than `key`.
    std::size_t lowerIndex(const K& key) const {
        std::size_t lo = 0, hi = m_items.size();
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (m_compare(m_items[mid].first, key))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    std::vector<value_type> m_items;
    Compare m_compare;
};
