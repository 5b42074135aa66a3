// Incoming packets (u8 unused, u24 length with the 6-byte header, u16 command, items), laid
// out from the packet layout, with formats that read them.
#include <string>

#include "FuzzSeeds.h"

namespace {

std::string packet(uint16_t command, const std::string& items) {
    uint32_t length = uint32_t(6 + items.size());
    std::string p = {char(0), char(length >> 16), char(length >> 8), char(length), char(command >> 8), char(command)};
    return p + items;
}

std::string text(const std::string& t) { return std::string{char(t.size() >> 8), char(t.size())} + t; }

// The letters' indices in the target's table "cChHiIlLfsSbx".
std::string format(const std::string& letters) {
    static const std::string table = "cChHiIlLfsSbx";
    std::string out(1, char(letters.size()));
    for (char l : letters) out += char(table.find(l));
    return out;
}

}  // namespace

ZV_FUZZ_SEEDS(lsocket_packets) {
    const std::string scalars = std::string("\xFE") + "\x80" + "\xFF\xFE" + "\x00\x01" + "\x80\x00\x00\x00" +
                                "\x00\x00\x00\x07" + std::string(8, '\x01') + std::string(8, '\xFF') + "\x3F\x80\x00\x00";
    seeds.add("scalars", format("cChHiIlLf") + packet(7, scalars));
    seeds.add("texts", format("sSbb") + packet(9, text(std::string("ab\0cd", 5)) + text("xyz") + text("") + text("q")));
    seeds.add("several", format("hS") + packet(1, "\x00\x05" + text("one")) + packet(2, "\xFF\xFF" + text("two")) +
                             packet(3, "\x00"));
    std::string cut = packet(4, "\x00\x01" + text("cut short"));
    seeds.add("cut-short", format("hS") + cut.substr(0, cut.size() - 3));
    seeds.add("bad-length", format("c") + std::string("\x00\x00\x00\x02\x00\x01", 6));
}
