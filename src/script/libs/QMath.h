#pragma once
// Fast single-precision sine and cosine from a 256-step table with a second-order
// correction; the Lua module "qmath" exposes them.

// Entry i is sin(i * 2 pi / 256) in single precision; entries 0 and 128 are exactly 0,
// 64 is 1 and 192 is -1. The cosine of grid point i is entry (i + 64) modulo 256.
extern const float qt_sine_table[256];

// Sine and cosine of x. Finite inputs whose step index fits 64 bits follow the table
// method exactly; larger inputs are first reduced modulo 2 pi; NaN and infinities give NaN.
void fastSinCos(float* sine, float* cosine, float x);
