#pragma once
// How the fuzz targets and their checks report a broken promise: on stderr, then abort(), which
// libFuzzer keeps as a crash with its input and the replay reports as the test's failure.

#include <string>
#include <string_view>

namespace fuzz
{

// Returns bytes as printable ASCII, others as \xHH.
std::string escaped(std::string_view bytes);

// Says what failed for the input, then aborts.
[[noreturn]] void fault(std::string_view what, std::string_view input);

} // namespace fuzz
