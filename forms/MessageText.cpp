#include "forms/MessageText.h"

#include "convert/IntegerText.h"
#include "forms/Utf8.h"

#include <algorithm>
#include <iterator>

namespace
{

constexpr char16_t kZeroWidthSpace = 0x200b;
constexpr char16_t kLeftToRightMark = 0x200e;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

struct Named {
    char32_t code;
    const char *abbreviation; // nullptr: shown by its code
    const char *words;
};

// The C0 controls, by code.
constexpr Named kC0[] = {
    {0x00, "NUL", "null"},
    {0x01, "SOH", "start of heading"},
    {0x02, "STX", "start of text"},
    {0x03, "ETX", "end of text"},
    {0x04, "EOT", "end of transmission"},
    {0x05, "ENQ", "enquiry"},
    {0x06, "ACK", "acknowledge"},
    {0x07, "BEL", "bell"},
    {0x08, "BS", "backspace"},
    {0x09, "HT", "tab"},
    {0x0a, "LF", "line feed"},
    {0x0b, "VT", "vertical tab"},
    {0x0c, "FF", "form feed"},
    {0x0d, "CR", "carriage return"},
    {0x0e, "SO", "shift out"},
    {0x0f, "SI", "shift in"},
    {0x10, "DLE", "data link escape"},
    {0x11, "DC1", "device control one"},
    {0x12, "DC2", "device control two"},
    {0x13, "DC3", "device control three"},
    {0x14, "DC4", "device control four"},
    {0x15, "NAK", "negative acknowledge"},
    {0x16, "SYN", "synchronous idle"},
    {0x17, "ETB", "end of transmission block"},
    {0x18, "CAN", "cancel"},
    {0x19, "EM", "end of medium"},
    {0x1a, "SUB", "substitute"},
    {0x1b, "ESC", "escape"},
    {0x1c, "FS", "file separator"},
    {0x1d, "GS", "group separator"},
    {0x1e, "RS", "record separator"},
    {0x1f, "US", "unit separator"},
};

// The other characters with a name of their own, sorted by code: Unicode's abbreviations where it
// has one, the blanks other than U+0020 by code where it has none.
constexpr Named kNamed[] = {
    {0x7f, "DEL", "delete"},
    {0x80, "PAD", "padding character"},
    {0x81, "HOP", "high octet preset"},
    {0x82, "BPH", "break permitted here"},
    {0x83, "NBH", "no break here"},
    {0x84, "IND", "index"},
    {0x85, "NEL", "next line"},
    {0x86, "SSA", "start of selected area"},
    {0x87, "ESA", "end of selected area"},
    {0x88, "HTS", "character tabulation set"},
    {0x89, "HTJ", "character tabulation with justification"},
    {0x8a, "VTS", "line tabulation set"},
    {0x8b, "PLD", "partial line forward"},
    {0x8c, "PLU", "partial line backward"},
    {0x8d, "RI", "reverse line feed"},
    {0x8e, "SS2", "single shift two"},
    {0x8f, "SS3", "single shift three"},
    {0x90, "DCS", "device control string"},
    {0x91, "PU1", "private use one"},
    {0x92, "PU2", "private use two"},
    {0x93, "STS", "set transmit state"},
    {0x94, "CCH", "cancel character"},
    {0x95, "MW", "message waiting"},
    {0x96, "SPA", "start of guarded area"},
    {0x97, "EPA", "end of guarded area"},
    {0x98, "SOS", "start of string"},
    {0x99, "SGCI", "single graphic character introducer"},
    {0x9a, "SCI", "single character introducer"},
    {0x9b, "CSI", "control sequence introducer"},
    {0x9c, "ST", "string terminator"},
    {0x9d, "OSC", "operating system command"},
    {0x9e, "PM", "privacy message"},
    {0x9f, "APC", "application program command"},
    {0xa0, "NBSP", "no-break space"},
    {0xad, "SHY", "soft hyphen"},
    {0x34f, "CGJ", "combining grapheme joiner"},
    {0x61c, "ALM", "Arabic letter mark"},
    {0x1680, nullptr, "ogham space mark"},
    {0x180e, "MVS", "Mongolian vowel separator"},
    {0x2000, nullptr, "en quad"},
    {0x2001, nullptr, "em quad"},
    {0x2002, nullptr, "en space"},
    {0x2003, nullptr, "em space"},
    {0x2004, nullptr, "three-per-em space"},
    {0x2005, nullptr, "four-per-em space"},
    {0x2006, nullptr, "six-per-em space"},
    {0x2007, nullptr, "figure space"},
    {0x2008, nullptr, "punctuation space"},
    {0x2009, nullptr, "thin space"},
    {0x200a, nullptr, "hair space"},
    {0x200b, "ZWSP", "zero width space"},
    {0x200c, "ZWNJ", "zero width non-joiner"},
    {0x200d, "ZWJ", "zero width joiner"},
    {0x200e, "LRM", "left-to-right mark"},
    {0x200f, "RLM", "right-to-left mark"},
    {0x2028, "LS", "line separator"},
    {0x2029, "PS", "paragraph separator"},
    {0x202a, "LRE", "left-to-right embedding"},
    {0x202b, "RLE", "right-to-left embedding"},
    {0x202c, "PDF", "pop directional formatting"},
    {0x202d, "LRO", "left-to-right override"},
    {0x202e, "RLO", "right-to-left override"},
    {0x202f, "NNBSP", "narrow no-break space"},
    {0x205f, "MMSP", "medium mathematical space"},
    {0x2060, "WJ", "word joiner"},
    {0x2061, "FA", "function application"},
    {0x2062, "IT", "invisible times"},
    {0x2063, "IS", "invisible separator"},
    {0x2064, "IP", "invisible plus"},
    {0x2066, "LRI", "left-to-right isolate"},
    {0x2067, "RLI", "right-to-left isolate"},
    {0x2068, "FSI", "first strong isolate"},
    {0x2069, "PDI", "pop directional isolate"},
    {0x206a, "ISS", "inhibit symmetric swapping"},
    {0x206b, "ASS", "activate symmetric swapping"},
    {0x206c, "IAFS", "inhibit Arabic form shaping"},
    {0x206d, "AAFS", "activate Arabic form shaping"},
    {0x206e, "NADS", "national digit shapes"},
    {0x206f, "NODS", "nominal digit shapes"},
    {0x2800, nullptr, "braille pattern blank"},
    {0x3000, nullptr, "ideographic space"},
    {0x3164, "HF", "Hangul filler"},
    {0xfeff, "BOM", "byte order mark"},
    {0xffa0, "HWHF", "halfwidth Hangul filler"},
    {0xfff9, "IAA", "interlinear annotation anchor"},
    {0xfffa, "IAS", "interlinear annotation separator"},
    {0xfffb, "IAT", "interlinear annotation terminator"},
    {0xfffc, "OBJ", "object replacement character"},
};

// The binary search in namedEntry needs this order; a misplaced entry could be missed without any
// sign, so it stops the build instead.
static_assert(std::is_sorted(std::begin(kNamed), std::end(kNamed),
                             [](const Named &a, const Named &b) { return a.code < b.code; }));

// Returns whether every abbreviation is unique, and none reads like a code ("U+...") or a
// variation selector's ("VS..."), which are made up below: so each stand-in names one character.
constexpr bool abbreviationsNameOneEach()
{
    std::string_view all[std::size(kC0) + std::size(kNamed)];
    std::size_t count = 0;
    for (const Named &n : kC0)
        all[count++] = n.abbreviation;
    for (const Named &n : kNamed)
        if (n.abbreviation != nullptr)
            all[count++] = n.abbreviation;
    for (std::size_t i = 0; i < count; ++i) {
        if (all[i].starts_with("U+") || all[i].starts_with("VS"))
            return false;
        for (std::size_t j = i + 1; j < count; ++j)
            if (all[i] == all[j])
                return false;
    }
    return true;
}
static_assert(abbreviationsNameOneEach());

// Returns u's entry in kC0 or kNamed, or nullptr when it has none.
const Named *namedEntry(char32_t u)
{
    // The code is the index here, so kC0 must keep all 32 entries, in order and without gaps; the
    // assertion above covers kNamed alone.
    if (u < 0x20)
        return &kC0[u];
    // Finds the first entry not below u, which need not be u itself: 0xa0 lands on the entry for
    // 0xad, and the comparison of codes then turns that into nullptr.
    const auto *at = std::lower_bound(std::begin(kNamed), std::end(kNamed), u,
                                      [](const Named &n, char32_t c) { return n.code < c; });
    return at != std::end(kNamed) && at->code == u ? at : nullptr;
}

// Characters drawn as nothing that are no format characters: fillers, selectors, and the code
// points kept for future invisible characters.
bool defaultIgnorable(char32_t u)
{
    return u == 0x34f || (u >= 0x115f && u <= 0x1160) || (u >= 0x17b4 && u <= 0x17b5) ||
           (u >= 0x180b && u <= 0x180f) || (u >= 0x2060 && u <= 0x206f) || u == 0x3164 ||
           (u >= 0xfe00 && u <= 0xfe0f) || u == 0xffa0 || (u >= 0xfff0 && u <= 0xfff8) ||
           (u >= 0xe0000 && u <= 0xe0fff);
}

QString hex(char32_t u)
{
    // Pads to at least four digits and lets longer codes grow: 0xad gives U+00AD, 0xe0001 gives
    // U+E0001.
    return QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
}

// Returns whether u, placed among left-to-right text, could reorder what stands around it.
bool reorders(char32_t u)
{
    // The embedding, override and isolate controls need no case here: showUserText asks only about
    // characters that appendStandIn has left as they are.
    switch (QChar::direction(u)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
        return true;
    default:
        return false;
    }
}

// Returns whether u shows as blank, U+0020 aside: the other spaces, and the braille blank.
bool blank(char32_t u)
{
    return (QChar::category(u) == QChar::Separator_Space && u != 0x20) || u == 0x2800;
}

// Appends the stand-in for u to shown and its name to spoken; returns false when u is visible
// as itself. u may be an unpaired surrogate.
bool appendStandIn(char32_t u, QString &shown, QString &spoken)
{
    const auto say = [&spoken](const QString &words) {
        spoken += QLatin1Char(' ') + words + QLatin1Char(' ');
    };
    // Controls and line breaks by abbreviation too: their control pictures (U+2400...) are drawn
    // too small to read at the window's font size, and a line break would split the message.
    // U+FFFC is drawn as nothing; an unpaired surrogate is no character at all.
    const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
    const bool surrogate = QChar::isSurrogate(u);
    if (!control && !surrogate && QChar::category(u) != QChar::Other_Format &&
        !defaultIgnorable(u) && !blank(u) && u != 0xfffc)
        return false;

    QString abbreviation;
    QString words;
    if (surrogate) {
        abbreviation = hex(u);
        words = QStringLiteral("unpaired surrogate ") + hex(u);
    } else if (const Named *named = namedEntry(u)) {
        abbreviation = named->abbreviation != nullptr ? QLatin1String(named->abbreviation) : hex(u);
        words = QLatin1String(named->words);
    } else if (u >= 0xfe00 && u <= 0xfe0f) {
        abbreviation = QStringLiteral("VS%1").arg(u - 0xfe00 + 1);
        words = QStringLiteral("variation selector %1").arg(u - 0xfe00 + 1);
    } else if (u >= 0xe0100 && u <= 0xe01ef) {
        abbreviation = QStringLiteral("VS%1").arg(u - 0xe0100 + 17);
        words = QStringLiteral("variation selector %1").arg(u - 0xe0100 + 17);
    } else {
        abbreviation = hex(u);
        words = QStringLiteral("invisible character ") + hex(u);
    }
    shown += QChar(char16_t(0x2039)) + abbreviation + QChar(char16_t(0x203a)); // ‹ … ›
    say(words);
    return true;
}

struct UserShown {
    QString shown;
    QString spoken;
    // Set by characters kept as themselves, and never cleared once set.
    bool reorders = false;
};

UserShown showUserText(const QString &text)
{
    UserShown out;
    out.shown.reserve(text.size());
    // Where the last stand-in ended: a run of stand-ins may break between them, so that the box
    // can wrap it on a narrow screen.
    qsizetype standInEnd = -1;
    // A tab and a line feed between a and b come out as a‹HT›, a zero width space, then ‹LF›b.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype shownBefore = out.shown.size();
        const qsizetype start = i;
        char32_t u = text[i].unicode();
        // A pair is judged as one character, and the extra step over its low half keeps that half
        // from being handled again. An unpaired surrogate keeps its own value and is copied as it
        // is.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            u = QChar::surrogateToUcs4(text[start], text[i]);
        }
        if (u == 0x2039 || u == 0x203a) {
            // The stand-ins' own quotes, given literally, are stand-ins too, so that no text
            // looks like another; a screen reader says them as they are.
            out.shown += QChar(char16_t(0x2039)) + hex(u) + QChar(char16_t(0x203a));
            out.spoken += QChar(char16_t(u));
        } else if (!appendStandIn(u, out.shown, out.spoken)) {
            const QString same = text.mid(start, i - start + 1);
            out.shown += same;
            out.spoken += same;
            out.reorders = out.reorders || reorders(u);
            continue;
        }
        if (standInEnd == shownBefore)
            out.shown.insert(shownBefore, QChar(kZeroWidthSpace));
        standInEnd = out.shown.size();
    }
    return out;
}

} // namespace

MessageBoxText messageBoxText(std::string_view message, std::optional<UserText> user)
{
    MessageBoxText text;
    if (user && user->offset <= message.size() && user->size <= message.size() - user->offset) {
        const QString before = textFromUtf8(message.substr(0, user->offset));
        const QString after = textFromUtf8(message.substr(user->offset + user->size));
        const UserShown shown =
            showUserText(textFromUtf8(message.substr(user->offset, user->size)));
        if (shown.reorders)
            text.shown = QChar(kLeftToRightMark) + before + QChar(kFirstStrongIsolate) +
                         shown.shown + QChar(kPopDirectionalIsolate) + after;
        else
            text.shown = before + shown.shown + after;
        text.spoken = before + shown.spoken + after;
    } else {
        text.shown = textFromUtf8(message);
        text.spoken = text.shown;
    }
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        text.shown += QLatin1Char('.');
        text.spoken += QLatin1Char('.');
    }
    return text;
}

ErrorMessage errorMessage(const std::exception &error)
{
    if (const auto *convert = dynamic_cast<const EConvertError *>(&error))
        return {convert->message(), UserText{convert->textOffset(), convert->textSize()}};
    return {error.what(), std::nullopt};
}
