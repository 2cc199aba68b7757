#include "tests/fuzz/ConversionModel.h"

#include <string>

namespace model
{

namespace
{

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Returns digits without their leading zeros, "0" kept for zero.
std::string_view significant(std::string_view digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

// Returns the value of hexadecimal digits that fit in 64 bits.
std::uint64_t hexValue(std::string_view digits)
{
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 16 + std::string_view("0123456789abcdef").find(char(c | 0x20));
    return value;
}

} // namespace

std::optional<std::int32_t> integerValue(std::string_view text)
{
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    bool minus = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        minus = rest.front() == '-';
        rest.remove_prefix(1);
    }

    std::size_t prefix = 0;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    else if (!rest.empty() && (rest.front() == '$' || rest.front() == 'x' || rest.front() == 'X'))
        prefix = 1;

    if (prefix != 0) {
        const std::string_view digits = rest.substr(prefix);
        if (digits.empty())
            return std::nullopt;
        for (const char c : digits)
            if (!isHexDigit(c))
                return std::nullopt;
        const std::string_view bits = significant(digits);
        if (bits.size() > 8) // 8 hexadecimal digits are 32 bits
            return std::nullopt;
        // The pattern as a signed 32-bit value, then its two's-complement negation after '-'.
        std::int64_t value = std::int64_t(hexValue(bits));
        if (value >= (std::int64_t(1) << 31))
            value -= std::int64_t(1) << 32;
        if (minus) {
            value = -value;
            if (value == (std::int64_t(1) << 31))
                value = -(std::int64_t(1) << 31);
        }
        return std::int32_t(value);
    }

    if (rest.empty())
        return std::nullopt;
    for (const char c : rest)
        if (!isDecimalDigit(c))
            return std::nullopt;
    // Compared as digit strings: a longer one is larger, one as long is larger where it sorts
    // after.
    const std::string_view magnitude = significant(rest);
    const std::string_view largest = minus ? "2147483648" : "2147483647";
    if (magnitude.size() > largest.size() ||
        (magnitude.size() == largest.size() && magnitude > largest))
        return std::nullopt;
    const std::int64_t value = std::stoll(std::string(magnitude));
    return std::int32_t(minus ? -value : value);
}

} // namespace model
