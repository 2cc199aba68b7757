#pragma once

#include <cstdint>

// Other ways to the same result as IntCubeRoot, for comparison; each has its contract.

// The bit-serial method, branch-free: each round's new bit is the comparison's 0 or 1, which also
// masks the subtraction. The rounds as a plain loop, as written.
std::int16_t IntCubeRootCompare(std::int32_t n, std::int32_t &remainder);

// The bit-serial method with a plain if in each round.
std::int16_t IntCubeRootIf(std::int32_t n, std::int32_t &remainder);

// std::cbrt on a double, then the root corrected by one step either way.
std::int16_t IntCubeRootCbrt(std::int32_t n, std::int32_t &remainder);

// Binary search for the largest root whose cube does not exceed |n|.
std::int16_t IntCubeRootBisect(std::int32_t n, std::int32_t &remainder);
