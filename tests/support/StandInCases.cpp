#include "tests/support/StandInCases.h"

#include "tests/support/WindowSupport.h"

namespace support
{

std::vector<StandInCase> standInCases()
{
    std::vector<StandInCase> cases;
    // Takes the box text whole but the spoken text without the message around it, which is added
    // here. Left out, spokenInQuotes is null and so is the spoken field. The case keeps only the
    // pointer to name, so pass a string literal.
    const auto row = [&cases](const char *name, const QString &text, const QString &box,
                              const QString &spokenInQuotes = {}) {
        cases.push_back({name, text, box,
                         spokenInQuotes.isNull() ? QString() : invalidMessage(spokenInQuotes)});
    };
    const auto same = [&row](const char *name, const QString &text) {
        row(name, text, invalidMessage(text));
    };
    // Joined to the text as a QChar, because inside a literal "\0" followed by the digit 2 would
    // read as the octal escape \02.
    const QChar nul(u'\0');

    // Plain and markup-like texts are among the window's Go suite's rows.
    same("entity", QStringLiteral("&lt;1&gt;"));
    // Plain U+0020 stays as it is, unlike the other blanks further down.
    same("blanks", QStringLiteral(" 1 "));
    same("letters beyond ASCII", QStringLiteral("\u00e9\u20ac\u4e2d"));
    same("emoji", QStringLiteral("1\U0001f600"));
    row("NUL inside", QStringLiteral("1") + nul + QStringLiteral("2"),
        invalidMessage(QStringLiteral("1\u2039NUL\u203a2")), QStringLiteral("1 null 2"));
    row("NUL alone", QString(nul), invalidMessage(QStringLiteral("\u2039NUL\u203a")),
        QStringLiteral(" null "));
    row("tab, line feed, return, escape", QStringLiteral("\t\n\r\x1b"),
        invalidMessage(QStringLiteral("\u2039HT\u203a\u200b\u2039LF\u203a"
                                      "\u200b\u2039CR\u203a\u200b\u2039ESC\u203a")),
        QStringLiteral(" tab  line feed  carriage return  escape "));
    row("unit separator, DEL", QStringLiteral("\x1f\x7f"),
        invalidMessage(QStringLiteral("\u2039US\u203a\u200b\u2039DEL\u203a")),
        QStringLiteral(" unit separator  delete "));
    row("NEL, line and paragraph separators", QStringLiteral("1\u0085\u2028\u2029"),
        invalidMessage(QStringLiteral("1\u2039NEL\u203a\u200b\u2039LS\u203a\u200b\u2039PS\u203a")),
        QStringLiteral("1 next line  line separator  paragraph separator "));
    // U+0080 and U+009F are the first and last of the C1 range, so both ends are covered.
    row("C1 controls", QStringLiteral("\u0080\u0081\u009b\u009f"),
        invalidMessage(QStringLiteral("\u2039PAD\u203a\u200b\u2039HOP\u203a"
                                      "\u200b\u2039CSI\u203a\u200b\u2039APC\u203a")),
        QStringLiteral(" padding character  high octet preset  control sequence introducer "
                       " application program command "));
    row("zero width space", QStringLiteral("1\u200b2"),
        invalidMessage(QStringLiteral("1\u2039ZWSP\u203a2")),
        QStringLiteral("1 zero width space 2"));
    row("joiners, word joiner, soft hyphen, BOM", QStringLiteral("\u200c\u200d\u2060\u00ad\ufeff"),
        invalidMessage(QStringLiteral("\u2039ZWNJ\u203a\u200b\u2039ZWJ\u203a\u200b\u2039WJ\u203a"
                                      "\u200b\u2039SHY\u203a\u200b\u2039BOM\u203a")),
        QStringLiteral(" zero width non-joiner  zero width joiner  word joiner  soft hyphen "
                       " byte order mark "));
    // Left raw, the override would make 27 read as 72. Once it is replaced no right-to-left
    // character remains, so the plain message is expected, not the isolated one.
    row("RLO", QStringLiteral("\u202e27"), invalidMessage(QStringLiteral("\u2039RLO\u203a27")),
        QStringLiteral(" right-to-left override 27"));
    row("RLM", QStringLiteral("\u200f9"), invalidMessage(QStringLiteral("\u2039RLM\u203a9")),
        QStringLiteral(" right-to-left mark 9"));
    row("ALM, LRM", QStringLiteral("\u061c\u200e"),
        invalidMessage(QStringLiteral("\u2039ALM\u203a\u200b\u2039LRM\u203a")),
        QStringLiteral(" Arabic letter mark  left-to-right mark "));
    row("embeddings and PDF", QStringLiteral("\u202a\u202b\u202c\u202d"),
        invalidMessage(QStringLiteral("\u2039LRE\u203a\u200b\u2039RLE\u203a"
                                      "\u200b\u2039PDF\u203a\u200b\u2039LRO\u203a")),
        QStringLiteral(" left-to-right embedding  right-to-left embedding "
                       " pop directional formatting  left-to-right override "));
    row("isolates", QStringLiteral("\u2066\u2067\u2068\u2069"),
        invalidMessage(QStringLiteral("\u2039LRI\u203a\u200b\u2039RLI\u203a"
                                      "\u200b\u2039FSI\u203a\u200b\u2039PDI\u203a")),
        QStringLiteral(" left-to-right isolate  right-to-left isolate  first strong isolate "
                       " pop directional isolate "));
    row("variation selectors", QStringLiteral("1\ufe0f\U000e0100"),
        invalidMessage(QStringLiteral("1\u2039VS16\u203a\u200b\u2039VS17\u203a")),
        QStringLiteral("1 variation selector 16  variation selector 17 "));
    // What the field holds reaches the box unchanged: a leading BOM, an unpaired surrogate (the
    // Windows clipboard holds raw UTF-16).
    row("BOM alone", QStringLiteral("\ufeff"), invalidMessage(QStringLiteral("\u2039BOM\u203a")),
        QStringLiteral(" byte order mark "));
    row("BOM first", QStringLiteral("\ufeff5"), invalidMessage(QStringLiteral("\u2039BOM\u203a5")),
        QStringLiteral(" byte order mark 5"));
    row("unpaired surrogates",
        QStringLiteral("1") + QChar(u'\xdada') + QChar(u'2') + QChar(u'\xdc00') + QChar(u'\xdada'),
        invalidMessage(QStringLiteral("1\u2039U+DADA\u203a2\u2039U+DC00\u203a\u200b"
                                      "\u2039U+DADA\u203a")),
        QStringLiteral("1 unpaired surrogate U+DADA 2 unpaired surrogate U+DC00 "
                       " unpaired surrogate U+DADA "));
    // Blanks other than U+0020, and the object replacement character, which is drawn as nothing.
    row("no-break space", QStringLiteral("\u00a05"),
        invalidMessage(QStringLiteral("\u2039NBSP\u203a5")), QStringLiteral(" no-break space 5"));
    // Only U+202F and U+205F have short names here; the others show their code point in the box
    // but are still spoken by name. U+2800 is a symbol to Unicode, not a space, so a test for
    // spaces alone would miss it.
    row("other blanks", QStringLiteral("\u1680\u2000\u200a\u202f\u205f\u2800\u3000"),
        invalidMessage(QStringLiteral("\u2039U+1680\u203a\u200b\u2039U+2000\u203a\u200b"
                                      "\u2039U+200A\u203a\u200b\u2039NNBSP\u203a\u200b"
                                      "\u2039MMSP\u203a\u200b\u2039U+2800\u203a\u200b"
                                      "\u2039U+3000\u203a")),
        QStringLiteral(" ogham space mark  en quad  hair space  narrow no-break space "
                       " medium mathematical space  braille pattern blank  ideographic space "));
    row("object replacement character", QStringLiteral("1\ufffc2"),
        invalidMessage(QStringLiteral("1\u2039OBJ\u203a2")),
        QStringLiteral("1 object replacement character 2"));
    // Written out, a stand-in looks unlike the character it stands for; a control picture is
    // no stand-in.
    row("stand-in written out", QStringLiteral("1\u2039ZWSP\u203a2"),
        invalidMessage(QStringLiteral("1\u2039U+2039\u203aZWSP\u2039U+203A\u203a2")),
        QStringLiteral("1\u2039ZWSP\u203a2"));
    same("control picture", QStringLiteral("1\u24092"));
    // Characters without a name of their own are given by code point in both forms. U+0600 belongs
    // to the Arabic block, yet the message is not isolated, because the character itself is gone
    // from the box.
    row("unnamed format characters", QStringLiteral("\u0600\U000e0041"),
        invalidMessage(QStringLiteral("\u2039U+0600\u203a\u200b\u2039U+E0041\u203a")),
        QStringLiteral(" invisible character U+0600  invisible character U+E0041 "));
    // A screen reader hears no isolate marks.
    row("Hebrew", QStringLiteral("\u05d0\u05d11"),
        isolatedInvalidMessage(QStringLiteral("\u05d0\u05d11")), QStringLiteral("\u05d0\u05d11"));
    row("Arabic", QStringLiteral("\u0627-1"), isolatedInvalidMessage(QStringLiteral("\u0627-1")),
        QStringLiteral("\u0627-1"));
    // These digits are not right-to-left letters, but they still affect the order of the text
    // around them, so isolation is expected without any letter present.
    row("Arabic digits", QStringLiteral("\u0661-\u0662"),
        isolatedInvalidMessage(QStringLiteral("\u0661-\u0662")), QStringLiteral("\u0661-\u0662"));
    row("Hebrew with RLO", QStringLiteral("\u05d0\u202e1"),
        isolatedInvalidMessage(QStringLiteral("\u05d0\u2039RLO\u203a1")),
        QStringLiteral("\u05d0 right-to-left override 1"));
    return cases;
}

} // namespace support
