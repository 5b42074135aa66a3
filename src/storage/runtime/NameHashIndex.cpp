/*
 * Scrambles a key with wrapping unsigned arithmetic alone, so equal keys always give equal
 * results.
 */
#include "storage/runtime/NameHashIndex.h"

uint32_t mixNameHash(uint32_t k) {
    k = (k + 0x7ED55D16u) + (k << 12);
    k = (k ^ 0xC761C23Cu) ^ (k >> 19);
    k = (k + 0x165667B1u) + (k << 5);
    k = (k + 0xD3A2646Cu) ^ (k << 9);
    k = (k + 0xFD7046C5u) + (k << 3);
    k = (k ^ 0xB55A4F09u) ^ (k >> 16);
    return k;
}
