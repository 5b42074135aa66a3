// Stored components as their layouts give them (support/TransferLayoutWriter.h), each behind
// the byte that chooses its class: LuaBehaviour's Behaviour part, ActionBehaviour's 37 bytes,
// and near-misses that end inside a field or inside the padding.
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
}
