#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// Returns text as UTF-8, every UTF-16 string whole: a character outside the BMP from its surrogate
// pair, an unpaired surrogate as the three bytes of its code (ED A0 80 ... ED BF BF, as WTF-8
// writes it), a leading U+FEFF as EF BB BF. textFromUtf8 gives text back unchanged.
std::string textToUtf8(QStringView text);

// Returns the text of UTF-8 bytes, a leading U+FEFF kept and the three bytes of a surrogate's code
// read as that UTF-16 unit; each byte of anything else ill-formed (a stray or missing continuation
// byte, an overlong form, a code above U+10FFFF) as U+FFFD.
QString textFromUtf8(std::string_view bytes);
