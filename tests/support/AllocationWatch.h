#pragma once
// Counts heap memory a test program holds, to show that a read does not allocate what a
// file merely claims, or does not hold more than it must at once. The program's malloc,
// calloc, realloc and free go through counters (glibc's own allocator underneath), so the
// count covers every allocation: operator new, containers, zlib, the C library.
//
// Include this header in exactly one file of a test program: it replaces the allocator of
// that whole program. It stays out of the sanitizer builds, whose runtimes own the
// allocator: there `available()` is false and the measurements read 0.
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZV_ALLOCATION_WATCH 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZV_ALLOCATION_WATCH 0
#endif
#endif
#ifndef ZV_ALLOCATION_WATCH
#define ZV_ALLOCATION_WATCH 1
#endif

namespace zvtest_alloc {

// Signed: memory the loader allocated before the counters took over may be freed through them.
inline std::atomic<long long> g_held{0};
inline std::atomic<long long> g_peak{0};
inline std::atomic<std::size_t> g_largest{0};
inline std::atomic<long long> g_allocations{0};  // every successful allocation, ever

template <class T>
inline void raise(std::atomic<T>& value, T to) {
    T seen = value.load(std::memory_order_relaxed);
    while (seen < to && !value.compare_exchange_weak(seen, to, std::memory_order_relaxed)) {
    }
}

inline void* counted(void* p, std::size_t requested) {
    if (!p) return p;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    long long size = static_cast<long long>(malloc_usable_size(p));
    raise(g_peak, g_held.fetch_add(size, std::memory_order_relaxed) + size);
    raise(g_largest, requested);
    return p;
}

inline void uncount(void* p) {
    if (p) g_held.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}

}  // namespace zvtest_alloc

#if ZV_ALLOCATION_WATCH

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) { return zvtest_alloc::counted(__libc_malloc(size), size); }

void* calloc(std::size_t count, std::size_t size) {
    return zvtest_alloc::counted(__libc_calloc(count, size), count && size <= SIZE_MAX / count ? count * size : SIZE_MAX);
}

void* realloc(void* p, std::size_t size) {
    long long before = p ? static_cast<long long>(malloc_usable_size(p)) : 0;
    void* q = __libc_realloc(p, size);
    // A failed realloc leaves p as it was; realloc(p, 0) frees it.
    if (!q && size != 0) return q;
    zvtest_alloc::g_held.fetch_sub(before, std::memory_order_relaxed);
    return zvtest_alloc::counted(q, size);
}

void free(void* p) {
    zvtest_alloc::uncount(p);
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return zvtest_alloc::counted(__libc_memalign(alignment, size), size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}

#endif

namespace zvtest {

// One measurement at a time.
class AllocationWatch {
public:
    // False in builds where the counters are not linked in (sanitizers).
    static bool available() { return ZV_ALLOCATION_WATCH != 0; }

    // Starts a measurement from what is held now.
    AllocationWatch() : m_start(zvtest_alloc::g_held.load()), m_startAllocations(zvtest_alloc::g_allocations.load()) {
        zvtest_alloc::g_peak.store(m_start);
        zvtest_alloc::g_largest.store(0);
    }
    // The most bytes held at once above the start, and the largest single request.
    std::size_t peakAboveStart() const {
        long long peak = zvtest_alloc::g_peak.load();
        return peak > m_start ? static_cast<std::size_t>(peak - m_start) : 0;
    }
    std::size_t largestRequest() const { return zvtest_alloc::g_largest.load(); }
    // Allocations (malloc, calloc, realloc, aligned ones; operator new goes through malloc)
    // since the start.
    long long allocationsSinceStart() const { return zvtest_alloc::g_allocations.load() - m_startAllocations; }
    // What is held now above the start.
    std::size_t heldAboveStart() const {
        long long held = zvtest_alloc::g_held.load();
        return held > m_start ? static_cast<std::size_t>(held - m_start) : 0;
    }

private:
    long long m_start;
    long long m_startAllocations;
};

}  // namespace zvtest
