#include "arith/IntCubeRoot.h"

std::int16_t IntCubeRoot(std::int32_t n, std::int32_t &remainder)
{
    constexpr std::int32_t bound = std::int32_t{1} << 30;
    if (n <= -bound || n >= bound) {
        remainder = n;
        return 0;
    }

    // All-ones when n is negative; x = |n| without a branch. |n| < 2^30, so no overflow.
    const std::int32_t negative = n >> 31;
    std::int32_t x = (n ^ negative) - negative;
    std::int32_t y = 0;

    // One root bit per round, three bits of x at a time. The comparison x >= b becomes a
    // mask from the sign of x - b (both lie in 0..2^30), so every round runs the same
    // instructions whatever the data.
    for (int s = 30; s >= 0; s -= 3) {
        y *= 2;
        const std::int32_t b = (3 * y * (y + 1) + 1) << s;
        const std::int32_t take = ~((x - b) >> 31);
        x -= b & take;
        y -= take;
    }

    remainder = (x ^ negative) - negative;
    return static_cast<std::int16_t>((y ^ negative) - negative);
}
