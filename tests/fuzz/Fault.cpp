/*
 * Prints a broken promise with its input in escaped form, then ends the process.
 */
#include "tests/fuzz/Fault.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz
{

std::string escaped(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5c, so a printed \x always starts an escaped byte.
        if (b >= 0x20 && b < 0x7f && b != '\\') {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        }
    }
    return out;
}

void fault(std::string_view what, std::string_view input)
{
    std::fprintf(stderr, "fault: %.*s\n  input: \"%s\"\n", int(what.size()), what.data(),
                 escaped(input).c_str());
    std::abort();
}

} // namespace fuzz
