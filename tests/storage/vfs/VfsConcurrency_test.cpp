// test-labels: tsan
// One thread mounting while three look up and read: lookups take no lock, so every slot they
// see must be completely written, and mounts racing each other must never share a slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "storage/vfs/Vfs.h"
#include "support/VfsFixtures.h"

using namespace vfstest;

namespace {

constexpr int kMounts = 60;

std::string fileName(int i) { return "f" + std::to_string(i) + ".txt"; }
std::string contentOf(int i) { return "content of mount " + std::to_string(i); }

bool isPackageMount(int i) { return i % 4 == 2; }

// Each mount i brings one file of its own and "shared.txt": a package for i % 4 == 2 (its
// files zlib-packed or plain), else a directory, keyed for odd i. The first package also holds
// a chunked entry.
void writeMountDirs(const TempDir& tmp, std::vector<std::string>& dirs) {
    for (int i = 0; i < kMounts; ++i) {
        if (isPackageMount(i)) {
            std::string pak = tmp / ("m" + std::to_string(i) + ".pak");
            int codec = i % 8 == 2 ? kCodecZlib : kCodecPlain;
            std::vector<VfsPackageFile> files = {{fileName(i), bytesOf(contentOf(i)), codec},
                                                 {"shared.txt", bytesOf(contentOf(i)), codec}};
            if (i == 2) files.push_back({"chunked.bin", patternBytes(0x20000 + 5000, 7), kCodecLz4Chunked});
            writeVfsPackage(pak, files);
            dirs.push_back(pak);
            continue;
        }
        std::string d = tmp / ("m" + std::to_string(i) + "/");
        makeDirs(d);
        if (i % 2) {
            writeKeyedFile(d, fileName(i), "key" + std::to_string(i), bytesOf(contentOf(i)));
            writeKeyedFile(d, "shared.txt", "key" + std::to_string(i), bytesOf(contentOf(i)));
        } else {
            writeFileBytes(d + fileName(i), bytesOf(contentOf(i)));
            writeFileBytes(d + "shared.txt", bytesOf(contentOf(i)));
        }
        dirs.push_back(d);
    }
}

int mountOne(VfsSearchPathTable* t, const std::vector<std::string>& dirs, int i) {
    std::string key = i % 2 ? "key" + std::to_string(i) : "";
    return vfsMount(t, dirs[i].c_str(), true, key.c_str(), i % 3 == 0, false);
}

TEST(VfsConcurrency, OneThreadMountsWhileThreeLookUpAndRead) {
    TempDir tmp;
    std::vector<std::string> dirs;
    writeMountDirs(tmp, dirs);
    VfsTestTable table;
    ASSERT_EQ(mountOne(table, dirs, 0), 1);  // there from the start
    ASSERT_EQ(mountOne(table, dirs, 2), 1);  // a package from the start
    const Bytes chunked = patternBytes(0x20000 + 5000, 7);

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0}, missingEarly{0}, found{0};
    std::thread mounter([&] {
        for (int i = 1; i < kMounts; ++i) {
            if (i == 2) continue;
            if (mountOne(table, dirs, i) != 1) wrong.fetch_add(1);
            std::this_thread::yield();  // let the readers run between mounts
        }
        done.store(true);
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&, r] {
            unsigned n = static_cast<unsigned>(r);
            int after = 0;
            do {
                n = n * 1664525u + 1013904223u;
                int i = static_cast<int>((n >> 8) % kMounts);
                std::string name = fileName(i);
                std::string got;
                if (r == 2) {
                    got = vfsStreamText(table, name);
                    VfsReadStream s;
                    // The chunked entry of the first package, by chunks, while others read
                    // the same archive.
                    if (vfsOpenStream(table, "chunked.bin", &s)) {
                        Bytes buf(kVfsChunkSize);
                        if (vfsStreamReadBlock(&s, 1, buf.data(), 5000) != 5000 ||
                            !std::equal(buf.begin(), buf.begin() + 5000, chunked.begin() + kVfsChunkSize))
                            wrong.fetch_add(1);
                        vfsCloseStream(&s);
                    } else {
                        wrong.fetch_add(1);
                    }
                } else {
                    got = vfsReadText(table, name);
                }
                if (got == "<none>") {
                    if (i == 0 || i == 2) missingEarly.fetch_add(1);
                } else if (got == contentOf(i)) {
                    found.fetch_add(1);
                } else {
                    wrong.fetch_add(1);
                }
                // "shared.txt" comes from whichever slot is first at the moment: it must
                // always read as one whole mount's content.
                std::string shared = vfsReadText(table, "shared.txt");
                if (shared.rfind("content of mount ", 0) != 0) wrong.fetch_add(1);
                // Keep reading a little after the last mount, so every reader also sees the
                // full table however the threads were scheduled.
            } while (!done.load() || ++after < 20);
        });
    }
    mounter.join();
    for (std::thread& t : readers) t.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(missingEarly.load(), 0);
    EXPECT_GT(found.load(), 0);
    for (int i = 0; i < kMounts; ++i) EXPECT_EQ(vfsReadText(table, fileName(i)), contentOf(i)) << i;
}

TEST(VfsConcurrency, TwoMountingThreadsNeverShareASlot) {
    TempDir tmp;
    std::vector<std::string> dirs;
    writeMountDirs(tmp, dirs);
    VfsTestTable table;
    // Both threads mount half of the slots each, all at the front.
    std::thread a([&] {
        for (int i = 0; i < kMounts; i += 2) mountOne(table, dirs, i);
    });
    std::thread b([&] {
        for (int i = 1; i < kMounts; i += 2) mountOne(table, dirs, i);
    });
    a.join();
    b.join();
    ASSERT_EQ(table.get()->frontCount.load() + (kVfsSlotCount - table.get()->backIndex.load()), kMounts);
    for (int i = 0; i < kMounts; ++i) EXPECT_EQ(vfsReadText(table, fileName(i)), contentOf(i)) << i;
}

}  // namespace
