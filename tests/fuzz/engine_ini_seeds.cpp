// Seeds of the engine.ini target: the 200-byte buffer inih reads through, then files of the
// forms the start-up settings take.
#include <string>

#include "FuzzSeeds.h"

ZV_FUZZ_SEEDS(engine_ini) {
    const std::string size200(1, static_cast<char>(200));
    seeds.add("system", size200 + "[system]\nlog=3x\nformat=etcpvr\n");
    seeds.add("crlf-bom", size200 + "\xEF\xBB\xBF[system]\r\nlog = 2 ; comment\r\nformat=DDS\r\n");
    seeds.add("key-and-sections", size200 + "vkey=k3y\n[other]\nlog=1\n[system]\nvkey=x\nunknown=1\n");
    seeds.add("long-line", size200 + "[system]\nformat=" + std::string(192, 'x') + "log=5\n");
    seeds.add("tiny-buffer", std::string(1, '\x02') + "[system]\nlog=7\n");
}
