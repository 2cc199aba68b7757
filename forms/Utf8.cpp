#include "forms/Utf8.h"

// Qt's own codecs lose text here: QString::toUtf8 writes '?' for an unpaired surrogate, which the
// Windows clipboard's raw UTF-16 can hand the field, and Qt 6.4's QString::fromUtf8 drops a
// leading BOM; QStringDecoder keeps the BOM but reads a surrogate's bytes as U+FFFD.

std::string textToUtf8(QStringView text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()) * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (u < 0x80) {
            bytes += char(u);
        } else if (u < 0x800) {
            bytes += char(0xc0 | (u >> 6));
            bytes += char(0x80 | (u & 0x3f));
        } else if (u < 0x10000) {
            bytes += char(0xe0 | (u >> 12));
            bytes += char(0x80 | ((u >> 6) & 0x3f));
            bytes += char(0x80 | (u & 0x3f));
        } else {
            bytes += char(0xf0 | (u >> 18));
            bytes += char(0x80 | ((u >> 12) & 0x3f));
            bytes += char(0x80 | ((u >> 6) & 0x3f));
            bytes += char(0x80 | (u & 0x3f));
        }
    }
    return bytes;
}

QString textFromUtf8(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t u = 0;
        char32_t least = 0; // the smallest code of that length: below it the form is overlong
        if (lead < 0x80) {
            length = 1;
            u = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2;
            u = lead & 0x1f;
            least = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            u = lead & 0x0f;
            least = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            u = lead & 0x07;
            least = 0x10000;
        }
        bool wellFormed = length != 0 && length <= bytes.size() - i;
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            wellFormed = (next & 0xc0) == 0x80;
            u = (u << 6) | (next & 0x3f);
        }
        if (!wellFormed || u < least || u > 0x10ffff) {
            text += QChar(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        if (u >= 0x10000) {
            text += QChar(QChar::highSurrogate(u));
            text += QChar(QChar::lowSurrogate(u));
        } else {
            text += QChar(char16_t(u));
        }
        i += length;
    }
    return text;
}
