// test-labels: tsan
// One package used from several threads at once: readers, a writer, stream-style raw reads
// under the package mutex, and merges into the global package while another thread holds the
// persistent manager's mutex and reads that package (the lock order the loading code uses).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/runtime/files/PersistentManagerMutex.h"
#include "base/FileNameHash.h"
#include "storage/package/GlobalPackage.h"
#include "storage/package/PackageCodec.h"
#include "support/PackageHandle.h"

using namespace pkgfix;

namespace {

// Encodes before storing and returns false if either step fails. The codec flags from the encoder
// are merged with extraFlags, since a reader needs them to decode the stored bytes. onlyIfNewer is
// false, so adding a name again replaces its entry.
bool add(zp::IPackage* p, const std::string& name, const Bytes& data, zp::EntryCodec codec, uint32_t extraFlags = 0) {
    Bytes stored;
    uint32_t flags = 0;
    if (!zp::encodeEntryData(data.data(), uint32_t(data.size()), codec, &stored, &flags)) return false;
    return static_cast<zp::Package*>(p)->addPackedFile(name.c_str(), 0, stored.data(), uint32_t(data.size()),
                                                       flags | extraFlags, uint32_t(stored.size()), 0, false);
}

// The resolver takes no argument, so the package has to reach it through this variable.
zp::IPackage* g_global = nullptr;
zp::IPackage* resolveGlobal() { return g_global; }

}  // namespace

TEST(PackageThreads, ReadersWriterAndRawReadsShareOnePackage) {
    TempDir dir;
    std::string path = dir.file("shared.pak");
    PackagePtr p(zp::createPackage(path.c_str(), 0x40000, 0));
    const int stable = 8;
    // i % 4 cycles through the four codecs, and each size is above 0x20000, so the chunked entries
    // (i = 3 and 7) span two blocks. The writer thread never touches these names, which is why
    // readers can expect fixed content.
    for (int i = 0; i < stable; ++i)
        ASSERT_TRUE(add(p.get(), "stable" + std::to_string(i), fixtureContent(uint32_t(i), 0x21000 + i * 100),
                        zp::EntryCodec(i % 4)));
    p->flush();
    zp::Package* pk = asPackage(p);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 40; ++n) {
                // Adding t starts the three readers on different entries. Over 40 rounds each
                // reader visits all eight entries five times.
                int i = (n + t) % stable;
                Bytes got;
                if (!readEntry(p.get(), "stable" + std::to_string(i), &got) ||
                    got != fixtureContent(uint32_t(i), 0x21000 + i * 100))
                    ++failures;
            }
        });
    }
    threads.emplace_back([&] {
        // What an entry stream does: look up, read stored bytes through the scratch buffer.
        for (int n = 0; n < 40; ++n) {
            // Held from the lookup to the comparison: the location must stay valid until its bytes
            // are read, and the scratch buffer belongs to the package, not to this thread. Leaving
            // the iteration, also by continue, releases it and lets the other threads in.
            rt::RecursiveMutex::AutoLock lock(pk->mutex());
            zp::Package::EntryLocation loc{};
            if (!pk->findLiveEntry(hashFileName("stable0"), &loc)) {
                ++failures;
                continue;
            }
            std::vector<unsigned char>& scratch = pk->scratchBuffer();
            scratch.resize(loc.packedSize);
            Bytes decoded(loc.unpackedSize);
            if (!pk->readStoredBytes(loc.dataOffset, scratch.data(), loc.packedSize) ||
                !zp::decodeStoredBytes(scratch.data(), loc.packedSize, loc.flags, decoded.data(), loc.unpackedSize, "s0") ||
                decoded != fixtureContent(0, 0x21000))
                ++failures;
        }
    });
    threads.emplace_back([&] {
        // Five names are reused, so later adds meet names that are still live as well as removed
        // ones. For example n = 0 adds, removes and flushes churn0, while n = 5 adds it again and
        // leaves it live.
        for (int n = 0; n < 60 && !stop; ++n) {
            std::string name = "churn" + std::to_string(n % 5);
            if (!add(p.get(), name, fixtureContent(uint32_t(n), 2000 + n), zp::EntryCodec(n % 4))) ++failures;
            if (n % 3 == 0) p->removeFile(name.c_str());
            if (n % 7 == 0) p->flush();
        }
    });
    // The threads capture locals by reference, so they must end before those go out of scope.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(0, failures.load());
}

TEST(PackageThreads, MergeIntoTheGlobalPackageKeepsTheLockOrder) {
    TempDir dir;
    std::string globalPath = dir.file("global.pak"), targetPath = dir.file("target.pak"), patchPath = dir.file("patch.pak");
    {
        // The inner scope closes the writing handle, which puts the tables on disk before the
        // patch is opened read-only below.
        PackagePtr s(zp::createPackage(patchPath.c_str(), 0x40000, 0));
        ASSERT_TRUE(add(s.get(), "g1", fixtureContent(1, 3000), zp::EntryCodec::Zlib, zp::kEntryGlobal));
        ASSERT_TRUE(add(s.get(), "g2", fixtureContent(2, 3000), zp::EntryCodec::Lz4Block, zp::kEntryGlobal));
        ASSERT_TRUE(add(s.get(), "t1", fixtureContent(3, 3000), zp::EntryCodec::Plain));
    }
    PackagePtr global(zp::createPackage(globalPath.c_str(), 0x40000, 0));
    PackagePtr target(zp::createPackage(targetPath.c_str(), 0x40000, 0));
    PackagePtr patch = openPkg(patchPath, zp::kOpenReadOnly);
    ASSERT_TRUE(add(global.get(), "base", fixtureContent(4, 100), zp::EntryCodec::Plain));
    // Set before the resolver is installed and before the threads start, so a merge cannot see a
    // null package.
    g_global = global.get();
    zp::setGlobalPackageResolver(resolveGlobal);
    std::atomic<int> failures{0};
    std::thread loader([&] {
        // The runtime's loading code: persistent manager's mutex, then the package's.
        for (int n = 0; n < 30; ++n) {
            // Taken before readEntry locks the package. If a merge took the two mutexes in the
            // opposite order, each thread could hold one and wait forever for the other.
            rt::RecursiveMutex::AutoLock pm(rt::GetPersistentManagerMutex());
            Bytes got;
            if (!readEntry(global.get(), "base", &got)) ++failures;
        }
    });
    std::thread merger([&] {
        for (int n = 0; n < 10; ++n)
            if (!target->mergePackage(patch.get(), nullptr, nullptr, false)) ++failures;
    });
    loader.join();
    merger.join();
    // Uninstalled only after both joins, and before the package is destroyed, so no later lookup
    // gets a dangling pointer.
    zp::setGlobalPackageResolver(nullptr);
    g_global = nullptr;
    EXPECT_EQ(0, failures.load());
    Bytes got;
    // The merge was called on target, so finding g1 here shows that the global flag routed it.
    ASSERT_TRUE(readEntry(global.get(), "g1", &got));
    EXPECT_EQ(fixtureContent(1, 3000), got);
}
