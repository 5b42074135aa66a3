/*
 * Keeps linked program binaries in a map under a 64-bit digest of their texts, and decides whether
 * a program may use it. The caller asks the gate, computes the digest, then finds or stores.
 */
#include "platform/runtime/shaders/ProgramBinaryCache.h"

namespace rt {
namespace {
ProgramBinaryCacheGate s_gate = nullptr;

uint64_t fnv1a(uint64_t h, const std::string& text) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
}  // namespace

uint64_t ProgramBinaryCache::Digest(const std::string& vertexText, const std::string& fragmentText) {
    // The vertex text's length goes in too, so ("ab", "c") and ("a", "bc") differ.
    uint64_t h = fnv1a(14695981039346656037ull, vertexText);
    h = fnv1a(h, fragmentText);
    // Both pairs hash the bytes "abc" first; the closing "2" or "1" tells them apart.
    return fnv1a(h, std::to_string(vertexText.size()));
}

// The pointer leads into the map: it survives later inserts, but not Forget or Reset of its entry.
const ProgramBinary* ProgramBinaryCache::Find(uint64_t digest) {
    ++m_Lookups;
    auto it = m_Binaries.find(digest);
    return it == m_Binaries.end() ? nullptr : &it->second;
}

void ProgramBinaryCache::Store(uint64_t digest, ProgramBinary binary) {
    ++m_Stores;
    m_Binaries[digest] = std::move(binary);
}

void ProgramBinaryCache::Reset() { *this = ProgramBinaryCache(); }

ProgramBinaryCache& GetProgramBinaryCache() {
    static auto* cache = new ProgramBinaryCache();  // outlives static teardown
    return *cache;
}

void SetProgramBinaryCacheGate(ProgramBinaryCacheGate gate) { s_gate = gate; }

bool ShouldUseProgramBinaryCache(const std::string& vertexText) {
    if (!GetProgramBinaryCache().IsEnabled()) return false;
    return s_gate ? s_gate(vertexText) : true;
}

}  // namespace rt
