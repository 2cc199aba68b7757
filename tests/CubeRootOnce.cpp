// Calls IntCubeRoot once for the number given as the only argument and prints root and remainder,
// so that an instruction counter can measure one call.
#include "arith/IntCubeRoot.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const auto n = static_cast<std::int32_t>(std::strtoll(argv[1], nullptr, 0));
    std::int32_t remainder = 0;
    const std::int16_t root = IntCubeRoot(n, remainder);
    std::printf("%d %d\n", root, remainder);
    return 0;
}
