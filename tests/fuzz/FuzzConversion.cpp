// The conversion of any bytes, checked against a model of the README's rules written apart from
// it: the same value or the same refusal, an error that names the text whole, and the value's
// decimal form read back as the same value.
#include "convert/IntegerText.h"
#include "tests/fuzz/ConversionModel.h"
#include "tests/fuzz/Fault.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<std::int32_t> expected = model::integerValue(text);
    std::optional<std::int32_t> value;
    try {
        value = parseInteger(text);
    } catch (const EConvertError &e) {
        const std::string message = "'" + std::string(text) + "' is not a valid integer value";
        if (e.message() != message)
            fuzz::fault("the error's message is not the text whole in its words", text);
        if (e.textOffset() != 1 || e.textSize() != text.size())
            fuzz::fault("the error names the text's place wrongly", text);
        if (std::strcmp(e.what(), message.substr(0, message.find('\0')).c_str()) != 0)
            fuzz::fault("what() is not the message up to its first NUL", text);
    }
    if (value != expected)
        fuzz::fault(!value      ? "refused, but the README accepts it"
                    : !expected ? "accepted, but the README refuses it"
                                : "a value other than the README's",
                    text);
    if (value) {
        const std::string decimal = formatInteger(*value);
        if (decimal != std::to_string(*value) || parseInteger(decimal) != *value)
            fuzz::fault("the value's decimal form does not read back", text);
    }
    return 0;
}
