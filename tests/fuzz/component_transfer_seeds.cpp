// Stored components as their layouts give them (support/TransferLayoutWriter.h), each behind
// the byte that chooses its class: LuaBehaviour's Behaviour part, ActionBehaviour's 37 bytes,
// the point light's 36, the spring bone's 52, the terrain's 68, the physics manager's 180,
// the capsule collider's 44, the terrain collider's 21, a named physic material, and
// near-misses that end inside a field, inside the padding or with a count past the bytes.
#include "FuzzSeeds.h"
#include "support/TransferLayoutWriter.h"

namespace {

std::vector<unsigned char> withClass(int index, const zvtest::TransferLayoutWriter& w) {
    std::vector<unsigned char> out{static_cast<unsigned char>(index)};
    out.insert(out.end(), w.bytes().begin(), w.bytes().end());
    return out;
}

}  // namespace

ZV_FUZZ_SEEDS(component_transfer) {
    zvtest::TransferLayoutWriter lua;
    lua.behaviourPart(5, true);
    seeds.add("lua-behaviour", withClass(5, lua));
    zvtest::TransferLayoutWriter action;
    action.behaviourPart(0, false).f32(2).f32(3).f32(1).f32(0).f32(0.5f).f32(0).boolean(true);
    seeds.add("action-behaviour", withClass(2, action));
    std::vector<unsigned char> cut = withClass(2, action);
    cut.resize(30);
    seeds.add("action-cut-in-a-float", cut);
    std::vector<unsigned char> padding = withClass(12, lua);
    padding.resize(11);
    seeds.add("cut-in-the-padding", padding);

    zvtest::TransferLayoutWriter light;
    light.behaviourPart(0, true).f32(14).f32(0.5f).f32(0.5f).f32(0.5f).f32(1).f32(1);
    seeds.add("point-light", withClass(11, light));
    zvtest::TransferLayoutWriter spring;
    spring.behaviourPart(0, true).f32(-1).f32(0).f32(0).boolean(true).align();
    spring.f32(0).f32(1.5f).f32(0).f32(20).f32(400).f32(0.9f);
    seeds.add("spring-bone", withClass(12, spring));
    zvtest::TransferLayoutWriter terrain;
    terrain.behaviourPart(0, false).f32(5000).f32(50).f32(5).i32(50).f32(80).f32(1).f32(5).f32(1000);
    terrain.i32(0).i32(-1).i32(1024).boolean(true).boolean(true).boolean(true).align().pptr(0, 0);
    seeds.add("terrain-behaviour", withClass(0, terrain));

    zvtest::TransferLayoutWriter manager;
    manager.f32(0).f32(-9.81f).f32(0).pptr(0, 0).f32(2).f32(0.15f).f32(0.14f).f32(7).f32(0.01f).i32(6);
    manager.boolean(true).align().i32(32);
    for (int i = 0; i < 32; ++i) manager.u32(0xFFFFFFFFu);
    seeds.add("physics-manager", withClass(13, manager));
    zvtest::TransferLayoutWriter shortMatrix;
    shortMatrix.f32(0).f32(-9.81f).f32(0).pptr(0, 0).f32(2).f32(0.15f).f32(0.14f).f32(7).f32(0.01f).i32(6);
    shortMatrix.boolean(true).align().i32(3).u32(1).u32(2).u32(3);
    seeds.add("physics-manager-three-rows", withClass(13, shortMatrix));
    std::vector<unsigned char> pastTheBytes = withClass(13, shortMatrix);
    pastTheBytes[1 + 48] = 0x40;  // 64 rows claimed, 3 present
    seeds.add("physics-manager-count-past-the-bytes", pastTheBytes);

    zvtest::TransferLayoutWriter material;
    material.str("ice").align().f32(0.05f).f32(0.1f).f32(0.5f).i32(1).i32(2).f32(0).f32(0).f32(1).f32(0).f32(0);
    seeds.add("physic-material", withClass(14, material));
    zvtest::TransferLayoutWriter capsule;
    capsule.pptr(0, 0).pptr(0, 0).boolean(false).boolean(true).align();
    capsule.f32(0.5f).f32(2).i32(2).f32(0).f32(0).f32(1);
    seeds.add("capsule-collider", withClass(15, capsule));
    zvtest::TransferLayoutWriter terrainCollider;
    terrainCollider.pptr(0, 0).boolean(false).boolean(true).align().pptr(0, 0).boolean(true);
    seeds.add("terrain-collider", withClass(16, terrainCollider));
}
