#pragma once
// The runtime's program-binary cache: GLSL programs, once linked, kept as the driver's binary
// under a digest of their vertex and fragment texts, so that a program met again (by another
// shader, another device of the same driver) is loaded instead of compiled. The binaries live
// in memory for the process. The cache is off until enabled; when it is on, the OpenGL ES
// device asks ShouldUseProgramBinaryCache before each program it creates, and the system's
// gate may keep a program out of it. Main thread only.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt {

struct ProgramBinary {
    uint32_t format = 0;  // the driver's binary format
    std::vector<uint8_t> bytes;
};

class ProgramBinaryCache {
public:
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    static uint64_t Digest(const std::string& vertexText, const std::string& fragmentText);
    // Counted as a lookup; null when nothing is kept under the digest.
    const ProgramBinary* Find(uint64_t digest);
    void Store(uint64_t digest, ProgramBinary binary);
    // A kept binary the driver refused: dropped.
    void Forget(uint64_t digest) { m_Binaries.erase(digest); }

    // What the device did with the cache (tests): lookups, programs loaded from a binary,
    // binaries stored.
    int GetLookupCount() const { return m_Lookups; }
    int GetLoadCount() const { return m_Loads; }
    int GetStoreCount() const { return m_Stores; }
    void CountLoad() { ++m_Loads; }
    size_t GetBinaryCount() const { return m_Binaries.size(); }

    // Empty, off, counts at 0 (tests).
    void Reset();

private:
    bool m_Enabled = false;
    std::unordered_map<uint64_t, ProgramBinary> m_Binaries;
    int m_Lookups = 0, m_Loads = 0, m_Stores = 0;
};

ProgramBinaryCache& GetProgramBinaryCache();

// Whether a program of this vertex text takes part in the cache: false while the cache is
// off, else the gate's answer (true without a gate).
typedef bool (*ProgramBinaryCacheGate)(const std::string& vertexText);
void SetProgramBinaryCacheGate(ProgramBinaryCacheGate gate);
bool ShouldUseProgramBinaryCache(const std::string& vertexText);

}  // namespace rt
