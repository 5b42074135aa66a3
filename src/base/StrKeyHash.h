#pragma once
// The hash functor of hash maps keyed by a ZorvStackStringT: the system's file-name hash of
// the text, so a name lands in the same bucket whichever table or thread looks it up. Keys
// still compare byte for byte (case matters) through the string's own equality.
#include <cstddef>
#include <unordered_map>

#include "base/FileNameHash.h"
#include "base/ZorvStackStringT.h"

struct StrKeyHash {
    // Deliberately not noexcept: that keeps the standard unordered containers caching the
    // hash in each node, so a rehash or a bucket walk never hashes a name again.
    template <std::size_t N>
    std::size_t operator()(const ZorvStackStringT<char, N>& key) const {
        return hashFileName(key.c_str());
    }
    std::size_t operator()(const char* key) const { return hashFileName(key); }
};

// A hash map keyed by a name of up to N - 1 inline characters.
template <typename V, std::size_t N = 64>
using StrKeyHashMap = std::unordered_map<ZorvStackStringT<char, N>, V, StrKeyHash>;
