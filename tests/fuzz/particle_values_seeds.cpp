// Seeds of the particle value target: a key byte (0 value, 1 min, 2 max, 3 points, 4 point_list;
// +0x80 for a spline curve), then a value text of each form.
#include <string>

#include "FuzzSeeds.h"

ZV_FUZZ_SEEDS(particle_values) {
    seeds.add("fixed", std::string("\x00", 1) + "fixed:2.5");
    seeds.add("random", std::string("\x01", 1) + "random:1.5,3");
    seeds.add("linear", std::string("\x04", 1) + "curve_linear:0 0|1 10|0.5 2");
    seeds.add("spline", std::string("\x84", 1) + "curve_spline:0 0|0.5 2|1 10|");
    seeds.add("points", std::string("\x03", 1) + "0.25 7");
    seeds.add("gaps", std::string("\x84", 1) + "curve_spline:1 2||3|nan 4|1e39 -1e39|");
    seeds.add("vectors", std::string("\x02", 1) + "-32 -32 32 32 , a|b");
    seeds.add("plain", std::string("\x00", 1) + "5");
}
