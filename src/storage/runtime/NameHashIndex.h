#pragma once
// An open-addressing index of 32-bit name hashes (hashFileName of a name) to values, for the
// runtime's registries that are searched by name very often. Buckets are a power of two, at
// least 32; a key's first bucket is its integer mix masked by the bucket count, and the i-th
// further probe moves i buckets on from the previous one (triangular offsets, which visit
// every bucket of a power-of-two table). The table doubles before an insert would make it
// more than half full, and entries are never removed.
//
// 0xFFFFFFFF and 0xFFFFFFFE mark empty and deleted buckets; names can hash to them too, so
// those two keys live in side slots of their own.
//
// Not locked: each index is used under the lock of the registry that owns it.
#include <cstddef>
#include <cstdint>
#include <vector>

// Robert Jenkins' 32-bit integer hash (the six-step shift-add-xor mix).
uint32_t mixNameHash(uint32_t key);

template <typename Value>
class NameHashIndex {
public:
    static constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;
    static constexpr uint32_t kDeletedKey = 0xFFFFFFFEu;
    static constexpr uint32_t kMinBuckets = 32;

    explicit NameHashIndex(uint32_t initialBuckets) : m_InitialBuckets(roundBuckets(initialBuckets)) { Clear(); }

    // The value stored under `key`, or null.
    const Value* Find(uint32_t key) const {
        if (key == kEmptyKey) return m_HasEmptyKey ? &m_EmptyKeyValue : nullptr;
        if (key == kDeletedKey) return m_HasDeletedKey ? &m_DeletedKeyValue : nullptr;
        const Bucket& b = m_Buckets[Probe(key)];
        return b.key == key ? &b.value : nullptr;
    }

    // Stores key -> value unless the key is there already (the first value stays). True when
    // it was stored.
    bool Insert(uint32_t key, const Value& value) {
        if (key == kEmptyKey) return StoreSide(&m_HasEmptyKey, &m_EmptyKeyValue, value);
        if (key == kDeletedKey) return StoreSide(&m_HasDeletedKey, &m_DeletedKeyValue, value);
        std::size_t at = Probe(key);
        if (m_Buckets[at].key == key) return false;
        if (m_Count + 1 > m_Buckets.size() / 2) {
            Rehash(m_Buckets.size() * 2);
            at = Probe(key);
        }
        m_Buckets[at].key = key;
        m_Buckets[at].value = value;
        ++m_Count;
        return true;
    }

    // Empty again, at the initial size.
    void Clear() {
        m_Buckets.assign(m_InitialBuckets, Bucket());
        m_Count = 0;
        m_HasEmptyKey = m_HasDeletedKey = false;
        m_EmptyKeyValue = m_DeletedKeyValue = Value();
    }

    uint32_t GetBucketCount() const { return static_cast<uint32_t>(m_Buckets.size()); }
    // Keys stored, side slots included.
    std::size_t GetCount() const { return m_Count + (m_HasEmptyKey ? 1 : 0) + (m_HasDeletedKey ? 1 : 0); }
    // The bucket that holds `key`; -1 when it is absent or kept in a side slot.
    long GetBucketOf(uint32_t key) const {
        if (key == kEmptyKey || key == kDeletedKey) return -1;
        std::size_t at = Probe(key);
        return m_Buckets[at].key == key ? static_cast<long>(at) : -1;
    }

private:
    struct Bucket {
        uint32_t key = kEmptyKey;
        Value value = Value();
    };

    static uint32_t roundBuckets(uint32_t n) {
        uint32_t b = kMinBuckets;
        while (b < n && b < 0x80000000u) b <<= 1;
        return b;
    }

    static bool StoreSide(bool* has, Value* slot, const Value& value) {
        if (*has) return false;
        *has = true;
        *slot = value;
        return true;
    }

    // The bucket holding `key`, or the empty bucket where it would go. The table is never more
    // than half full, so an empty bucket is always reached.
    std::size_t Probe(uint32_t key) const {
        const std::size_t mask = m_Buckets.size() - 1;
        std::size_t at = mixNameHash(key) & mask;
        for (std::size_t step = 1;; ++step) {
            const uint32_t k = m_Buckets[at].key;
            if (k == key || k == kEmptyKey) return at;
            at = (at + step) & mask;
        }
    }

    void Rehash(std::size_t buckets) {
        std::vector<Bucket> old(buckets, Bucket());
        old.swap(m_Buckets);
        for (const Bucket& b : old) {
            if (b.key == kEmptyKey || b.key == kDeletedKey) continue;
            Bucket& to = m_Buckets[Probe(b.key)];
            to = b;
        }
    }

    uint32_t m_InitialBuckets;
    std::vector<Bucket> m_Buckets;
    std::size_t m_Count = 0;  // keys in buckets
    bool m_HasEmptyKey = false;
    bool m_HasDeletedKey = false;
    Value m_EmptyKeyValue = Value();
    Value m_DeletedKeyValue = Value();
};
