// Keyed-directory files: the bytes as a keyed directory stores them (the VFS fixtures'
// scramble), for each key the target mounts.
#include "FuzzSeeds.h"
#include "support/VfsFixtures.h"

ZV_FUZZ_SEEDS(vfs_keyed) {
    const char* const keys[] = {"", "k", "zorvane"};
    for (int k = 0; k < 3; ++k) {
        for (std::size_t size : {std::size_t(0), std::size_t(5), std::size_t(300)}) {
            vfstest::Bytes plain = vfstest::patternBytes(size, uint32_t(k + 1));
            vfstest::Bytes stored = *keys[k] ? vfstest::scrambleBytes(plain, keys[k]) : plain;
            vfstest::Bytes input = {uint8_t(k), uint8_t(size * 3 + k)};
            input.insert(input.end(), stored.begin(), stored.end());
            seeds.add("key" + std::to_string(k) + "-" + std::to_string(size), input);
        }
    }
}
