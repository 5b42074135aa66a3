// Seeds of the value-text target: the forms the property keys take, and near-misses.
#include "FuzzSeeds.h"

ZV_FUZZ_SEEDS(ui_value_text) {
    seeds.add("point", "{10.26, -20.0}");
    seeds.add("size", " { 100.6 ,50.4 } ");
    seeds.add("rect", "{{10, 12},{20, 8}}");
    seeds.add("exponent", "{1e38, -3.4e38}");
    seeds.add("colour", "80FF8000");
    seeds.add("short-colour", "0xff");
    seeds.add("option", "kUiTextAlignmentCenter");
    seeds.add("image", "ui/sheet.zsprite:btn_ok:2");
    seeds.add("broken", "{{1, 2},{3 4}}");
}
