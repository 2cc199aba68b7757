#include "arith/IntCubeRoot.h"

std::int16_t IntCubeRoot(std::int32_t n, std::int32_t &remainder)
{
    constexpr std::int32_t bound = std::int32_t{1} << 30;
    if (n <= -bound || n >= bound) {
        remainder = n;
        return 0;
    }

    // All-ones when n is negative, for the signs of the results. |n| < 2^30, so no overflow; the
    // compiler, seeing that too, knows that the first round always gives 0 and leaves it out.
    const std::int32_t negative = n >> 31;
    std::int32_t x = n < 0 ? -n : n;
    std::int32_t y = 0;

    // One root bit per round, three bits of x at a time. The comparison's 0 or 1 is the new bit,
    // and its negation the mask that keeps or drops the subtraction: no round branches, so every
    // input runs the same instructions. Unrolled, every shift is by a constant.
#if defined(__GNUC__)
#pragma GCC unroll 11
#endif
    for (int s = 30; s >= 0; s -= 3) {
        y *= 2;
        const std::int32_t b = (3 * y * (y + 1) + 1) << s;
        const std::int32_t bit = x >= b;
        x -= b & -bit;
        y += bit;
    }

    remainder = (x ^ negative) - negative;
    return static_cast<std::int16_t>((y ^ negative) - negative);
}
