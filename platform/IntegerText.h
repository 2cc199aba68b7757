#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a text is not a valid integer; what() is "'<text>' is not a valid integer value".
class EConvertError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Returns the signed 32-bit value of text: leading blanks, one optional sign, then decimal digits
// or a hexadecimal prefix ($, x, X, 0x, 0X) and up to 32 significant bits read as two's
// complement; throws EConvertError for anything else, out-of-range decimals included.
std::int32_t parseInteger(std::string_view text);

// Returns value as decimal text: an optional '-' and the digits, no leading zeros.
std::string formatInteger(std::int32_t value);
