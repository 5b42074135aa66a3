/*
 * Holds one process-wide function pointer in an atomic; each lookup calls the resolver installed
 * at that moment and caches no package.
 */
#include "storage/package/GlobalPackage.h"

#include <atomic>

namespace zp {

namespace {
std::atomic<GlobalPackageResolver> g_resolver{nullptr};
}

void setGlobalPackageResolver(GlobalPackageResolver resolver) { g_resolver.store(resolver, std::memory_order_release); }

IPackage* getGlobalPackage() {
    GlobalPackageResolver resolver = g_resolver.load(std::memory_order_acquire);
    return resolver ? resolver() : nullptr;
}

}  // namespace zp
