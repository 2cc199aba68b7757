/*
 * Converts between text and signed 32-bit integers. Parsing consumes blanks, a sign and a
 * hexadecimal prefix in that order, then gathers digits in an unsigned accumulator; whatever does
 * not fit ends in an exception that quotes the entire input, not just the offending part.
 */
#include "convert/IntegerText.h"

#include <charconv>
#include <cstddef>
#include <utility>

namespace
{

std::shared_ptr<const std::string> convertErrorMessage(std::string_view text)
{
    auto message = std::make_shared<std::string>();
    message->reserve(text.size() + 30);
    *message += '\'';
    *message += text;
    *message += "' is not a valid integer value";
    return message;
}

[[noreturn]] void fail(std::string_view text)
{
    throw EConvertError(text);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

EConvertError::EConvertError(std::string_view text)
    : EConvertError(convertErrorMessage(text), text.size())
{
}

// The base class is built before the members, so it reads *message before the pointer is moved
// from.
EConvertError::EConvertError(std::shared_ptr<const std::string> message, std::size_t textSize)
    : std::runtime_error(*message), message_(std::move(message)), textSize_(textSize)
{
}

std::int32_t parseInteger(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    // Rejects empty or blank text as well as a lone sign or prefix, such as "-" or "0x".
    if (i == n)
        fail(text);

    // All arithmetic is unsigned, so nothing can overflow; the final conversion to int32 is
    // modular (C++20), which gives the two's-complement reading of a hexadecimal pattern.
    std::uint32_t value = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            // A set top nibble would be shifted out by the next digit. Leading zeros leave it
            // clear, so they may be of any number.
            if (d < 0 || (value >> 28) != 0)
                fail(text);
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
    } else {
        const std::uint32_t limit = negative ? 0x80000000u : 0x7fffffffu;
        for (; i < n; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9')
                fail(text);
            const auto d = static_cast<std::uint32_t>(c - '0');
            // Tests value * 10 + d <= limit without computing it. With limit 2147483647 and value
            // 214748364, a 7 passes, but an 8 lowers the quotient to 214748363 and fails.
            if (value > (limit - d) / 10)
                fail(text);
            value = value * 10 + d;
        }
    }

    // Applies to hexadecimal too: "-$FFFFFFFF" gives 1. The magnitude 0x80000000 negates to
    // itself, the smallest int32.
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::string formatInteger(std::int32_t value)
{
    char buffer[12]; // "-2147483648" is 11 characters
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating NUL, so the end comes from result.ptr.
    return std::string(buffer, result.ptr);
}
