#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace model
{

// Returns the value of text by the README's "Accepted number syntax", written from that paragraph
// alone: leading blanks (U+0020 only), at most one sign, then decimal digits in
// -2147483648 ... 2147483647 or a hexadecimal prefix ($, x, X, 0x, 0X) and digits of at most 32
// significant bits read as two's complement, negated after '-' (wrapping); nothing after the last
// digit. Nothing for any other text, the empty one included: the window, not the conversion, puts
// 0 into an empty field.
std::optional<std::int32_t> integerValue(std::string_view text);

} // namespace model
