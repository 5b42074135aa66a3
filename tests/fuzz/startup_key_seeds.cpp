// Seeds of the start-up key target: keys ended every way, one at the edge of the 1024 bytes.
#include <string>

#include "FuzzSeeds.h"

ZV_FUZZ_SEEDS(startup_key) {
    const std::string full(1, '\0');
    seeds.add("plain", full + "vkey=abc\n[system]\n");
    seeds.add("space", full + "vkey=ab cd\r\n");
    seeds.add("nul", full + std::string("x\0vkey=k\0rest", 13));
    seeds.add("edge", full + std::string(1019, ' ') + "vkey=late");
    seeds.add("small-buffer", std::string(1, '\x03') + "vkey=abcdef");
}
