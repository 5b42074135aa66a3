// Seeds of the particle keys target: a cycle byte, then records (target: 0 technique, 1 a new
// emitter whose kind is the value's length modulo 6, 2 the last emitter, 3 an affector, 4 the
// renderer; a key index; a value length; the value).
#include <string>

#include "FuzzSeeds.h"

namespace {

// The index of `key` in the target's key list.
int keyIndex(const char* key) {
    static const char* const keys[] = {
        "name", "particle_quota", "emitter_quota", "tech_pos", "default_width", "tech_axis", "tech_angle", "is_local",
        "diff_group_id", "tech_enable", "direction", "position", "cycle_time", "emitter_start_time", "emitter_end_time",
        "emission_rate", "force_emit", "live_forever", "is_cycle", "emitted_name", "start_color", "end_color",
        "emitter_color", "use_all_size", "live_time", "angle", "width", "height", "depth", "all_xyz", "velocity", "size",
        "box_dir", "box_width", "circle_random", "circle_step", "circle_angle", "circle_normal", "circle_x_radius",
        "circle_z_radius", "circle_auto_dir", "axis_type", "circle_radius", "start_point", "line_direction",
        "is_randomized", "increment", "pos_random", "position_list", "sphere_radius", "sphere_aotu_dir",
        "affect_enable", "affect_start", "affect_end", "exclude_emitter", "exclude_list", "texture_name", "mat_type",
        "add_power_ratio"};
    for (int i = 0; i < static_cast<int>(sizeof(keys) / sizeof(keys[0])); ++i)
        if (std::string(keys[i]) == key) return i;
    return 0;
}

std::string rec(int target, const char* key, const std::string& value) {
    std::string out;
    out += static_cast<char>(target);
    out += static_cast<char>(keyIndex(key));
    out += static_cast<char>(value.size());
    return out + value;
}

// A new emitter of kind `kind` (0 Point ... 5 Sphere).
std::string emitterOf(int kind) { return rec(1, "name", std::string(static_cast<std::size_t>(kind), 'k')); }

}  // namespace

ZV_FUZZ_SEEDS(particle_keys) {
    seeds.add("box", std::string(1, '\0') + rec(0, "particle_quota", "40") + emitterOf(1) + rec(2, "size", "10 20 30") +
                         rec(2, "emission_rate", "200") + rec(2, "live_time", "random:0.1,0.5") +
                         rec(3, "affect_start", "0.2"));
    seeds.add("emitted", std::string(1, '\x06') + rec(0, "emitter_quota", "6") + emitterOf(0) +
                             rec(2, "emitted_name", "kid") + rec(2, "force_emit", "true") + emitterOf(2) +
                             rec(2, "name", "kid") + rec(2, "circle_random", "false"));
    seeds.add("guards", std::string(1, '\x03') + rec(0, "particle_quota", "-5") + emitterOf(4) +
                            rec(2, "position_list", "1 2 3|4||nan 5 6") + rec(2, "emission_rate", "nan") +
                            rec(3, "exclude_list", "a|bcd||e") + rec(4, "add_power_ratio", "inf"));
    seeds.add("world", std::string(1, '\x07') + rec(0, "is_local", "0") + rec(0, "tech_axis", "0 0 0") + emitterOf(5) +
                           rec(2, "sphere_aotu_dir", "true") + emitterOf(3) + rec(2, "line_direction", "0 0 0"));
}
