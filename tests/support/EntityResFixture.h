#pragma once
// The 2D layer of the zsprite tests with the 3D entities' managers too: the director made
// through the system's services with the effects' part installed, so its init makes the
// skeleton and mesh managers and updates them every frame, and files written by the tests'
// writer into the folder the file layer reads. `loadMesh` and `loadSkeleton` ask the managers
// and wait until the resource settled.
#include <string>

#include "effects/EffectsServices.h"
#include "effects/entity/UiMeshManager.h"
#include "effects/entity/UiSkeleton3DManager.h"
#include "effects/entity/mesh/UiMesh.h"
#include "effects/entity/skeleton/UiSkeleton.h"
#include "effects/particle/UiParticleDataManager.h"
#include "support/MeshFileWriter.h"
#include "support/ZspriteFixture.h"

namespace zvtest {

class EntityResFixture : public ZspriteFixture {
public:
    void SetUp() override {
        installEffectsServices();
        ZspriteFixture::SetUp();
        meshes = UiMeshManager::getInstance();
        skeletons = UiSkeleton3DManager::getInstance();
        ASSERT_NE(nullptr, meshes);
        ASSERT_NE(nullptr, skeletons);
    }
    void TearDown() override {
        ZspriteFixture::TearDown();
        UiDirectorServices::setEntityServices(UiDirectorServices::EntityServices());
        UiParticleDataManager::PurgeParticleDataMgr();
    }

    // Writes the file under the folder the file layer reads; returns `name`.
    std::string entityFile(const std::string& name, const meshfile::Bytes& bytes) {
        EXPECT_TRUE(testfiles::writeFileBytes(dir.file(name), bytes));
        return name;
    }
    UiMesh* loadMesh(const std::string& name, RecordingUser* user) {
        ResObj* object = nullptr;
        meshes->AsyncLoad(name.c_str(), user, &object, 2, static_cast<unsigned>(-1), false);
        EXPECT_NE(nullptr, object);
        if (object) {
            EXPECT_TRUE(settle(object));
        }
        return static_cast<UiMesh*>(object);
    }
    UiSkeleton* loadSkeleton(const std::string& name, RecordingUser* user) {
        ResObj* object = nullptr;
        skeletons->AsyncLoad(name.c_str(), user, &object, 2, static_cast<unsigned>(-1), false);
        EXPECT_NE(nullptr, object);
        if (object) {
            EXPECT_TRUE(settle(object));
        }
        return static_cast<UiSkeleton*>(object);
    }

    UiMeshManager* meshes = nullptr;
    UiSkeleton3DManager* skeletons = nullptr;
};

}  // namespace zvtest
