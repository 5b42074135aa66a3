/*
 * Holds the process's one foundation in a file-level pointer: creation sets it, the getter reads
 * it and release clears it, after which another can be created. The default allocator here works
 * on its own, straight from the C heap.
 */
#include "platform/physics/PxFoundation.h"

#include <cstdlib>
#include <new>

namespace {
PxFoundation* g_Foundation = nullptr;
}

void* PxDefaultAllocator::allocate(size_t size, const char*, const char*, int) {
    if (size == 0) size = 1;
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 becomes 32.
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
}

void PxDefaultAllocator::deallocate(void* ptr) { std::free(ptr); }

void PxFoundation::error(PxErrorCode code, const char* file, int line, const char* message) const {
    m_ErrorCallback->reportError(code, message, file, line);
}

void PxFoundation::release() {
    if (g_Foundation == this) g_Foundation = nullptr;
    delete this;
}

// Failures go straight to the passed callback, as there may be no foundation to report through. A
// failed allocation returns null unreported and leaves the pointer null, so a later call can try
// again.
PxFoundation* PxCreateFoundation(uint32_t version, PxAllocatorCallback& allocator, PxErrorCallback& errors) {
    if (version != PX_FOUNDATION_VERSION) {
        errors.reportError(PxErrorCode::eINVALID_PARAMETER, "PxCreateFoundation: the version does not match this SDK", __FILE__, __LINE__);
        return nullptr;
    }
    if (g_Foundation) {
        errors.reportError(PxErrorCode::eINVALID_OPERATION, "PxCreateFoundation: the process has a foundation already", __FILE__, __LINE__);
        return nullptr;
    }
    g_Foundation = new (std::nothrow) PxFoundation(allocator, errors);
    return g_Foundation;
}

PxFoundation* PxGetFoundation() { return g_Foundation; }
