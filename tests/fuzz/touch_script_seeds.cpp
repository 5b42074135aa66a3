// Seeds of the touch-file target: a tap, a drag with comments and CRLF lines, and bad lines.
#include "FuzzSeeds.h"

ZV_FUZZ_SEEDS(touch_script) {
    seeds.add("tap", "5 down 0 100 200\n6 up 0 100 200\n");
    seeds.add("drag", "# frame action finger x y\r\n1 down 3 10.5 20\r\n2 move 3 11 -2\r\n\r\n3 cancel 3 0 0\r\n");
    seeds.add("bad", "0 down 0 1 2\n1 tap 0 1 2\n1 up 32 1 2\n1 up 0 nan 2\n");
}
