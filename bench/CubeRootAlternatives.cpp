/*
 * Computes the truncated cube root and remainder in several interchangeable ways. Every variant
 * first rejects out-of-range input, then works on the magnitude of n, and last puts the sign back
 * on both results, so root^3 + remainder equals n. Rejection has to come first: it keeps -n from
 * overflowing and the cubes within 32 bits.
 */
#include "bench/CubeRootAlternatives.h"

#include <cmath>

namespace
{

constexpr std::int32_t bound = std::int32_t{1} << 30;

bool outsideDomain(std::int32_t n, std::int32_t &remainder)
{
    if (n <= -bound || n >= bound) {
        remainder = n;
        return true;
    }
    return false;
}

std::int16_t signedResult(bool negative, std::int32_t root, std::int32_t x, std::int32_t &remainder)
{
    remainder = negative ? -x : x;
    return static_cast<std::int16_t>(negative ? -root : root);
}

} // namespace

std::int16_t IntCubeRootCompare(std::int32_t n, std::int32_t &remainder)
{
    if (outsideDomain(n, remainder))
        return 0;
    const bool negative = n < 0;
    std::int32_t x = negative ? -n : n;
    std::int32_t y = 0;
    for (int s = 30; s >= 0; s -= 3) {
        y *= 2;
        // With y doubled, setting the new bit adds (y+1)^3 - y^3 = 3y(y+1)+1 to the cube, scaled
        // by s. For x = 30, s = 3 subtracts 8 and s = 0 subtracts 19, leaving root 3 and remainder
        // 3.
        const std::int32_t b = (3 * y * (y + 1) + 1) << s;
        const std::int32_t bit = x >= b;
        x -= b & -bit;
        y += bit;
    }
    return signedResult(negative, y, x, remainder);
}

std::int16_t IntCubeRootIf(std::int32_t n, std::int32_t &remainder)
{
    if (outsideDomain(n, remainder))
        return 0;
    const bool negative = n < 0;
    std::int32_t x = negative ? -n : n;
    std::int32_t y = 0;
    for (int s = 30; s >= 0; s -= 3) {
        y *= 2;
        const std::int32_t b = (3 * y * (y + 1) + 1) << s;
        if (x >= b) {
            x -= b;
            ++y;
        }
    }
    return signedResult(negative, y, x, remainder);
}

std::int16_t IntCubeRootCbrt(std::int32_t n, std::int32_t &remainder)
{
    if (outsideDomain(n, remainder))
        return 0;
    const bool negative = n < 0;
    const std::int32_t x = negative ? -n : n;
    auto y = static_cast<std::int32_t>(std::cbrt(static_cast<double>(x)));
    // Truncation turns a result just under 3 into 2 for x = 27; the second test raises it again.
    if (y * y * y > x)
        --y;
    else if ((y + 1) * (y + 1) * (y + 1) <= x)
        ++y;
    return signedResult(negative, y, x - y * y * y, remainder);
}

std::int16_t IntCubeRootBisect(std::int32_t n, std::int32_t &remainder)
{
    if (outsideDomain(n, remainder))
        return 0;
    const bool negative = n < 0;
    const std::int32_t x = negative ? -n : n;
    std::int32_t low = 0;
    std::int32_t high = 1024; // 1024^3 = 2^30 > x: the root lies in [low, high)
    // Each round keeps low^3 <= x < high^3, so low is the root once the two are adjacent.
    while (high - low > 1) {
        const std::int32_t mid = (low + high) / 2;
        if (mid * mid * mid <= x)
            low = mid;
        else
            high = mid;
    }
    return signedResult(negative, low, x - low * low * low, remainder);
}
