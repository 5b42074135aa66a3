#pragma once
// The physics SDK's foundation: the allocator and the error callback every other SDK object
// reports through. There is one foundation per process; asking for a second one fails.
// Main thread only.
#include <cstddef>
#include <cstdint>

// The foundation version this SDK build answers to.
constexpr uint32_t PX_FOUNDATION_VERSION = 0x01000000;

enum class PxErrorCode : int {
    eNO_ERROR = 0,
    eDEBUG_INFO = 1,
    eDEBUG_WARNING = 2,
    eINVALID_PARAMETER = 4,
    eINVALID_OPERATION = 8,
    eOUT_OF_MEMORY = 16,
    eINTERNAL_ERROR = 32,
    eABORT = 64,
};

class PxErrorCallback {
public:
    virtual ~PxErrorCallback() = default;
    virtual void reportError(PxErrorCode code, const char* message, const char* file, int line) = 0;
};

class PxAllocatorCallback {
public:
    virtual ~PxAllocatorCallback() = default;
    // Blocks for SDK objects; null when out of memory.
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

// The allocator of the standard heap (16-byte aligned blocks).
class PxDefaultAllocator : public PxAllocatorCallback {
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* ptr) override;
};

class PxFoundation {
public:
    PxErrorCallback& getErrorCallback() const { return *m_ErrorCallback; }
    PxAllocatorCallback& getAllocatorCallback() const { return *m_Allocator; }
    // Hands a message to the error callback; what every SDK object reports through.
    void error(PxErrorCode code, const char* file, int line, const char* message) const;
    void release();

private:
    friend PxFoundation* PxCreateFoundation(uint32_t, PxAllocatorCallback&, PxErrorCallback&);
    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors) : m_Allocator(&allocator), m_ErrorCallback(&errors) {}
    ~PxFoundation() = default;

    PxAllocatorCallback* m_Allocator;
    PxErrorCallback* m_ErrorCallback;
};

// Null when `version` is not PX_FOUNDATION_VERSION or a foundation exists already (both
// reported to `errors`).
PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errors);
// The process's foundation, null before PxCreateFoundation and after its release.
PxFoundation* PxGetFoundation();
