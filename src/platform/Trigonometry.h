#pragma once
// The trigonometry the simulation runs on, worked out in plain double arithmetic
// (no C library calls) and rounded once to float, so every build of the game, native
// or WebAssembly, gets the same bits: the C libraries' own functions disagree in the
// last bit. The results are the correctly rounded float but for rare inputs whose true
// value lies within about 2^-50 of a halfway point between two floats.
//
// sin and cos keep that accuracy up to 2^20 radians; beyond it they stay the same on
// every build but lose digits.

namespace platform {

float sin(float radians);
float cos(float radians);
// The angle of (x, y) from +x, in [-pi, pi], with the C library's signs for zeros
// and infinities.
float atan2(float y, float x);
// In [-pi/2, pi/2]; outside [-1, 1] it is NaN.
float asin(float x);

} // namespace platform
