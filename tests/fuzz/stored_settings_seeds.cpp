// Stored settings as their layouts give them (support/SettingsLayoutWriter.h), each behind
// the byte that chooses the reader: the default render settings, ones with every switch on,
// lightmap settings without and with lightmaps, and near-misses (cut inside a field, a count
// past the bytes).
#include "FuzzSeeds.h"
#include "support/SettingsLayoutWriter.h"

namespace {

std::vector<unsigned char> withChoice(unsigned char choice, const std::vector<uint8_t>& bytes) {
    std::vector<unsigned char> out{choice};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

}  // namespace

ZV_FUZZ_SEEDS(stored_settings) {
    seeds.add("render-defaults", withChoice(0, zvtest::RenderSettingsLayout().bytes()));
    zvtest::RenderSettingsLayout on;
    on.fog = on.atomsphere = on.sunLight = on.moonLight = true;
    on.fogType = 1;
    on.skyDomeMaterial = {2, 7};
    on.cubeMap = {1, 3};
    seeds.add("render-switches-on", withChoice(2, on.bytes()));
    std::vector<uint8_t> cut = on.bytes();
    cut.resize(200);
    seeds.add("render-cut", withChoice(0, cut));

    seeds.add("lightmaps-none", withChoice(1, zvtest::LightmapSettingsLayout().bytes()));
    zvtest::LightmapSettingsLayout two;
    two.lightmaps.push_back({{1, 2}, {1, 3}});
    two.lightmaps.push_back({{1, 4}, {0, 0}});
    two.useShadowmask = true;
    two.lightMapScale = {0.5f, 0.5f, 0.5f, 1};
    seeds.add("lightmaps-two", withChoice(1, two.bytes()));
    zvtest::LightmapSettingsLayout claims = two;
    claims.countOverridden = true;
    claims.count = 100000;
    seeds.add("lightmaps-count-past-the-bytes", withChoice(3, claims.bytes()));
}
