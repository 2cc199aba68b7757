// The path from any text in the field to the error box's text, checked against the box's promises
// (BoxTextCheck.h). The input is the field's text as UTF-16, little-endian, as the Windows
// clipboard holds it: unpaired surrogates included; an odd last byte is left out.
#include "tests/fuzz/BoxTextCheck.h"
#include "tests/fuzz/Fault.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{

const boxcheck::BoxModel *model = nullptr;

} // namespace

// Learns the stand-ins once, before the first input: the walk takes longer than an input may.
extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/)
{
    model = new boxcheck::BoxModel;
    if (!model->tableFault().empty())
        fuzz::fault(model->tableFault(), {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);

    QString field;
    field.reserve(qsizetype(size / 2));
    for (std::size_t i = 0; i + 1 < size; i += 2)
        field += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    const std::string broken = model->check(field);
    if (!broken.empty())
        fuzz::fault(broken, input);
    return 0;
}
