// test-labels: tsan
// The runtime's loading thread opens and reads serialized files inside the global package
// while another thread merges a patch's global entries into that package: both take the
// persistent manager's mutex before the package's, so neither waits on the other forever.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/android/AndroidLog.h"
#include "platform/runtime/files/PersistentManager.h"
#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"
#include "storage/package/PackageFormat.h"
#include "storage/runtime/SerializedRead.h"
#include "storage/vfs/Vfs.h"
#include "support/SerializedGameFiles.h"
#include "support/VfsFixtures.h"

namespace {

TEST(SerializedReadThreads, LoadingBesideMergesIntoTheGlobalPackage) {
    android::setLogEcho(false);
    serfix::resetTable3D();
    testfiles::TempDir tmp;
    const serfix::GameFiles game = serfix::makeGameFiles();
    // The game's files are chunked entries of the 3D table's first front slot: the global package.
    ASSERT_TRUE(serfix::mountGameFiles(game, serfix::GamePlace::ChunkedEntry, tmp.pathWithSlash(), true));
    // A patch with one global entry (stored raw to carry the flag) and one of its own.
    {
        std::vector<unsigned char> stored;
        uint32_t flags = 0;
        const vfstest::Bytes data = vfstest::patternBytes(3000, 5);
        ASSERT_TRUE(zp::encodeEntryData(data.data(), uint32_t(data.size()), zp::EntryCodec::Zlib, &stored, &flags));
        ASSERT_TRUE(vfstest::writeVfsPackage(
            tmp / "patch.pak", {{"patched.txt", stored, 0, true, flags | zp::kEntryGlobal, uint32_t(data.size())},
                                {"local.txt", vfstest::bytesOf("local"), vfstest::kCodecPlain}}));
    }
    zp::IPackage* patch = zp::openPackage((tmp / "patch.pak").c_str(), zp::kOpenReadOnly);
    zp::IPackage* target = zp::createPackage((tmp / "target.pak").c_str(), zp::kDefaultChunkSizeField, 0);
    ASSERT_NE(patch, nullptr);
    ASSERT_NE(target, nullptr);

    rt::PersistentManager& pm = rt::GetPersistentManager();
    InstallSerializedFileReading();
    std::atomic<int> failures{0};
    std::thread loader([&] {
        for (int n = 0; n < 20; ++n) {
            for (const auto& kv : game.objects) {
                const int index = pm.InsertPathName(kv.first.c_str(), true);
                pm.UnloadStream(index);
                if (!pm.LoadStreamAtPath(kv.first)) ++failures;
                for (const serfix::SerializedFixtureObject& o : kv.second) {
                    rt::SerializedObject got;
                    if (!pm.LoadObject(rt::ObjectRef{index, o.localId}, &got) || got.bytes != o.bytes) ++failures;
                }
            }
        }
    });
    std::thread merger([&] {
        for (int n = 0; n < 10; ++n)
            if (!target->mergePackage(patch, nullptr, nullptr, false)) ++failures;
    });
    loader.join();
    merger.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(vfstest::vfsReadText(&vfsTable3D, "patched.txt").size(), 3000u);

    for (const auto& kv : game.objects) pm.UnloadStream(pm.InsertPathName(kv.first.c_str(), false));
    zp::closePackage(target);
    zp::closePackage(patch);
    serfix::resetTable3D();
}

}  // namespace
