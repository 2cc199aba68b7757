#include "arith/IntCubeRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

// A row of a table: its name, n, and the root and remainder it gives.
struct Case {
    std::string_view name;
    std::int32_t n;
    std::int16_t root;
    std::int32_t remainder;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << "n=" << c.n;
}

class IntCubeRootCases : public testing::TestWithParam<Case>
{
};

// Names a table's row after its name field, so that adding a row renames none. The tables are
// kept from clang-format, which packs short rows into columns, so that a new row is one line.
constexpr auto rowName = [](const auto &info) { return std::string(info.param.name); };

// Each n gives its root and remainder.
TEST_P(IntCubeRootCases, IntCubeRoot)
{
    const Case c = GetParam();
    std::int32_t remainder = 0x5a5a5a5a;
    EXPECT_EQ(IntCubeRoot(c.n, remainder), c.root);
    EXPECT_EQ(remainder, c.remainder);
}

// clang-format off
const Case small[] = {
    {"0", 0, 0, 0},
    {"1", 1, 1, 0},
    {"Minus1", -1, -1, 0},
    {"7", 7, 1, 6},
    {"8", 8, 2, 0},
    {"9", 9, 2, 1},
    {"Minus8", -8, -2, 0},
    {"Minus9", -9, -2, -1},
    {"26", 26, 2, 18},
    {"27", 27, 3, 0},
    {"28", 28, 3, 1},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Small, IntCubeRootCases, testing::ValuesIn(small), rowName);

// clang-format off
const Case large[] = {
    {"999999999", 999999999, 999, 2997000},
    {"Minus99999999", -99999999, -464, -102655},
    {"1000000000", 1000000000, 1000, 0},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Large, IntCubeRootCases, testing::ValuesIn(large), rowName);

// The last numbers inside the domain still take all rounds; the first ones outside return at once.
// clang-format off
const Case domainBound[] = {
    {"1073741823", 1073741823, 1023, 3142656},
    {"Minus1073741823", -1073741823, -1023, -3142656},
    {"1073741824", 1073741824, 0, 1073741824},
    {"Minus1073741824", -1073741824, 0, -1073741824},
    {"2147483647", 2147483647, 0, 2147483647},
    {"Minus2147483648", -2147483647 - 1, 0, -2147483647 - 1},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(DomainBound, IntCubeRootCases, testing::ValuesIn(domainBound), rowName);

TEST(IntCubeRoot, PerfectCubesAndTheNumbersJustBelowThem)
{
    // The largest cube, 1024^3 = 2^30, still fits 32 bits but lies just outside the domain, so for
    // k = 1024 only the number below it is checked.
    for (std::int32_t k = 1; k <= 1024; ++k) {
        const std::int32_t cube = k * k * k;
        std::int32_t remainder = 0;
        if (k <= 1023) {
            EXPECT_EQ(IntCubeRoot(cube, remainder), k);
            EXPECT_EQ(remainder, 0);
            EXPECT_EQ(IntCubeRoot(-cube, remainder), -k);
            EXPECT_EQ(remainder, 0);
        }
        EXPECT_EQ(IntCubeRoot(cube - 1, remainder), k - 1) << "k=" << k;
        // k^3 - 1 - (k-1)^3 = 3k(k-1); for k = 2, 7 - 1 = 6.
        EXPECT_EQ(remainder, 3 * k * (k - 1)) << "k=" << k;
    }
}

// Returns whether IntCubeRoot meets its contract for n, in 64-bit arithmetic. Inside the domain,
// n = r^3 + remainder with both of the sign of n makes |r|^3 <= |n| < (|r|+1)^3 the same as
// |remainder| <= 3r^2 + 3|r|. The conditions are combined without branches, so the sweep over
// four billion inputs stays fast.
bool meetsContract(std::int32_t n)
{
    std::int32_t remainder32 = 0x5a5a5a5a;
    const std::int64_t r = IntCubeRoot(n, remainder32);
    const std::int64_t rem = remainder32;
    const std::int64_t value = n;
    const bool outside = (value <= -(std::int64_t{1} << 30)) | (value >= (std::int64_t{1} << 30));
    if (outside)
        return (r == 0) & (rem == value);
    const std::int64_t ar = r < 0 ? -r : r;
    const std::int64_t arem = rem < 0 ? -rem : rem;
    const bool sum = r * r * r + rem == value;
    const bool sign = (value < 0) ? (r <= 0) & (rem <= 0) : (r >= 0) & (rem >= 0);
    // For n = 7, root 1 leaves 6, exactly the bound 3 + 3; root 1 for n = 8 would leave 7 and
    // fail.
    return sum & sign & (arem <= 3 * ar * ar + 3 * ar);
}

TEST(IntCubeRoot, MeetsItsContractForEveryInput)
{
    constexpr std::uint64_t total = std::uint64_t{1} << 32;
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    // Each worker writes its own slots, which are read after the join, so no lock is needed.
    std::vector<std::uint64_t> faults(workers, 0);
    std::vector<std::uint32_t> firstFault(workers, 0);

    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // Neighbours compute the same boundary, so the ranges meet without gap or overlap even
            // when workers does not divide 2^32.
            const std::uint64_t begin = total * w / workers;
            const std::uint64_t end = total * (w + 1) / workers;
            std::uint64_t local = 0;
            for (std::uint64_t bits = begin; bits < end; ++bits) {
                // Patterns from 2^31 up become the negative numbers.
                const bool ok = meetsContract(static_cast<std::int32_t>(bits));
                if (!ok && local++ == 0)
                    firstFault[w] = static_cast<std::uint32_t>(bits);
            }
            faults[w] = local;
        });
    }
    for (auto &t : threads)
        t.join();

    for (unsigned w = 0; w < workers; ++w)
        EXPECT_EQ(faults[w], 0u) << "first fault at n=" << static_cast<std::int32_t>(firstFault[w]);
}

} // namespace
