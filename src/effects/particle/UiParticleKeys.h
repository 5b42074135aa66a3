#pragma once
// The keys of the particle templates, by name hash. A template key reaches SetAttribute as
// hashFileName of its name (letters A-Z fold to lower case), so each class switches over
// these constants:
//
//     switch (key) {
//     case UiParticleKey::live_time: SetDynLiveTime(ParseDynamicAttribute(value)); return true;
//     ...
//     }
//
// GetAttribute receives the key's text and compares it exactly ("live_time"), so the names
// below are also the texts to compare with. The list holds every key of the system, its
// techniques, renderers, emitters, affectors and dynamic values, each name once (a name that
// several classes use, such as "name" or "position", is one constant). A new key is one more
// line in the list; the test of this file checks that no two names share a hash.
#include <cstdint>

namespace UiParticleKeyDetail {

// The name hash of base/FileNameHash computed by the compiler: the first row of its crypt
// table (the one word per byte the hash reads), then the same two-seed walk.
struct CryptRow {
    uint32_t words[256];
};

constexpr CryptRow makeCryptRow() {
    CryptRow row{};
    uint32_t seed = 0x00100001;
    for (unsigned i = 0; i < 256; ++i) {
        for (unsigned r = 0; r < 5; ++r) {
            seed = (seed * 125 + 3) % 0x2AAAAB;
            const uint32_t high = seed & 0xFFFF;
            seed = (seed * 125 + 3) % 0x2AAAAB;
            const uint32_t low = seed & 0xFFFF;
            if (r == 0) row.words[i] = high << 16 | low;
        }
    }
    return row;
}

constexpr CryptRow kCryptRow = makeCryptRow();

}  // namespace UiParticleKeyDetail

// hashFileName of a name, at compile time when the name is a constant.
constexpr uint32_t UiParticleKeyHash(const char* name) {
    uint32_t seed1 = 0x7FED7FED;
    uint32_t seed2 = 0xEEEEEEEE;
    if (!name) return seed1;
    for (; *name; ++name) {
        uint32_t k = static_cast<unsigned char>(*name);
        if (k >= 'A' && k <= 'Z') k += 'a' - 'A';
        seed1 = UiParticleKeyDetail::kCryptRow.words[k] ^ (seed1 + seed2);
        seed2 = k + seed1 + seed2 + (seed2 << 5) + 3;
    }
    return seed1;
}

// Every key name, each once, grouped by the class that first uses it.
#define UI_PARTICLE_KEYS(X)                                                                                  \
    /* dynamic values */                                                                                     \
    X(value) X(min) X(max) X(points) X(point_list)                                                           \
    /* the particle system */                                                                                \
    X(is_cycle) X(ps_scale) X(scale_time) X(scale_speed) X(bound) X(cycle_total_time) X(template_name)      \
    X(texture_list) X(mesh_list) X(emitted_ps_list) X(tech_name_list)                                        \
    /* techniques */                                                                                         \
    X(name) X(particle_quota) X(emitter_quota) X(tech_pos) X(default_width) X(default_height)               \
    X(default_depth) X(tech_axis) X(tech_angle) X(is_local) X(diff_group_id) X(tech_enable) X(render_type)  \
    /* renderers */                                                                                          \
    X(type) X(texture_name) X(mat_type) X(add_power_ratio) X(full_tex_name)                                  \
    X(billboard_type) X(billboard_origin) X(billboard_rot_type) X(billboard_common_dir)                     \
    X(billboard_common_up_dir)                                                                               \
    X(mesh_name) X(scroll_u) X(scroll_v) X(entity_axis) X(u_cycle) X(v_cycle) X(offset_u) X(offset_v)        \
    X(anim_loop) X(anim_name)                                                                                \
    X(ps_template) X(ps_angle)                                                                               \
    X(ribbon_width) X(ribbon_length) X(ribbon_max_element) X(ribbon_uv_dir) X(ribbon_colour)                \
    X(ribbon_change_color) X(ribbon_change_width)                                                            \
    /* emitters */                                                                                           \
    X(direction) X(position) X(cycle_time) X(emitter_start_time) X(emitter_end_time) X(emission_rate)       \
    X(force_emit) X(live_forever) X(emitted_name) X(start_color) X(end_color) X(emitter_color)              \
    X(use_all_size) X(live_time) X(angle) X(width) X(height) X(depth) X(all_xyz) X(velocity)                \
    X(size) X(box_dir) X(box_width) X(box_height) X(box_depth)                                               \
    X(circle_random) X(circle_step) X(circle_angle) X(circle_normal) X(circle_x_radius) X(circle_z_radius)  \
    X(circle_auto_dir) X(axis_type) X(circle_radius)                                                         \
    X(start_point) X(line_direction) X(is_randomized) X(increment)                                           \
    X(pos_random) X(position_list)                                                                           \
    X(sphere_radius) X(sphere_aotu_dir)                                                                      \
    /* affectors */                                                                                          \
    X(affect_enable) X(affect_start) X(affect_end) X(exclude_emitter) X(exclude_list)                        \
    X(time_colour) X(time_colour_list)                                                                       \
    X(is_all_scale) X(scale_fixed) X(scale_x) X(scale_y) X(scale_z) X(scale_xyz)                             \
    X(rot_speed) X(rot_start_angle)                                                                          \
    X(time_step) X(row_num) X(col_num) X(anim_num) X(amin_type) X(start_frame) X(random_start)               \
    X(force_vector) X(froce_app) X(dyn_force)                                                                \
    X(vortex_rot_speed) X(vortex_vec)                                                                        \
    X(suction_force) X(suction_pos) X(suction_cv) X(suction_type)                                            \
    X(reverse_limit) X(distance_factor) X(time_start) X(reverse_factor) X(offset_radius)                     \
    X(plane_point) X(plane_normal) X(plane_bounce)                                                           \
    X(is_random_direction) X(max_deviation) X(max_deviation_x) X(max_deviation_y) X(max_deviation_z)        \
    X(pf_pos) X(pf_pos_list)

namespace UiParticleKey {
#define UI_PARTICLE_KEY_CONSTANT(key) constexpr uint32_t key = UiParticleKeyHash(#key);
UI_PARTICLE_KEYS(UI_PARTICLE_KEY_CONSTANT)
#undef UI_PARTICLE_KEY_CONSTANT
}  // namespace UiParticleKey
