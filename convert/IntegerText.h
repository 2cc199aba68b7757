#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a text is not a valid integer: "'<text>' is not a valid integer value".
class EConvertError : public std::runtime_error
{
  public:
    // Builds the error for text, kept whole: blanks, high bytes and NULs alike.
    explicit EConvertError(std::string_view text);

    // Returns the whole message, NULs included; what() is the same text up to its first NUL.
    std::string_view message() const noexcept { return *message_; }

    // Returns where the text stands in message(): the index of its first byte, and its size.
    std::size_t textOffset() const noexcept { return 1; }
    std::size_t textSize() const noexcept { return textSize_; }

  private:
    EConvertError(std::shared_ptr<const std::string> message, std::size_t textSize);

    std::shared_ptr<const std::string> message_; // shared, so that copies cannot throw
    std::size_t textSize_;
};

// Returns the signed 32-bit value of text: leading blanks, one optional sign, then decimal digits
// or a hexadecimal prefix ($, x, X, 0x, 0X) and up to 32 significant bits read as two's
// complement; throws EConvertError for anything else, out-of-range decimals included.
std::int32_t parseInteger(std::string_view text);

// Returns value as decimal text: an optional '-' and the digits, no leading zeros.
std::string formatInteger(std::int32_t value);
