#pragma once

#include <cstdint>

// Returns the integer cube root of n truncated toward zero and sets remainder = n - root^3.
// Defined for -2^30 < n < 2^30 (root in -1023..1023, root and remainder carry the sign of n);
// any other n gives root 0 and remainder n. Constant time inside that range; never fails.
std::int16_t IntCubeRoot(std::int32_t n, std::int32_t &remainder);
