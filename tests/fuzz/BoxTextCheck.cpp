#include "tests/fuzz/BoxTextCheck.h"

#include "convert/IntegerText.h"
#include "forms/MessageText.h"
#include "forms/Utf8.h"

#include <optional>

namespace boxcheck
{

namespace
{

constexpr char16_t kOpen = 0x2039;  // ‹
constexpr char16_t kClose = 0x203a; // ›
constexpr char16_t kBreak = 0x200b;
// Starts with the quote that closes the field's text and ends with a full stop, which the error's
// own message lacks. It is 31 units long.
const QString kWords = QStringLiteral("' is not a valid integer value.");

QString code(char32_t u)
{
    return QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
}

std::string said(const QString &what, char32_t u)
{
    return (what + QLatin1Char(' ') + code(u)).toStdString();
}

// Returns the box for error as the application object makes it, for the field whose UTF-8 is
// bytes; nothing, with a fault, where the error does not name the field's text whole.
std::optional<MessageBoxText> boxOf(const std::exception &error, const std::string &bytes,
                                    std::string &fault)
{
    const ErrorMessage message = errorMessage(error);
    // The place is counted in UTF-8 bytes, with offset 1 just past the opening quote: for "x" it
    // is offset 1, size 1.
    if (message.message != "'" + bytes + "' is not a valid integer value" || !message.user ||
        message.user->offset != 1 || message.user->size != bytes.size()) {
        fault = "the conversion's error does not name the field's text whole";
        return std::nullopt;
    }
    return messageBoxText(message.message, message.user);
}

// Returns field's UTF-8; empty, with a fault, where it does not read back as field.
std::string bytesOf(const QString &field, std::string &fault)
{
    std::string bytes = textToUtf8(field);
    if (textFromUtf8(bytes) != field) {
        fault = "the field's UTF-8 does not read back as its text";
        // An empty field has empty bytes as well, so callers must test the fault, not the result.
        bytes.clear();
    }
    return bytes;
}

// The box GO raises for field; nothing where the field's text converts, or with a fault.
std::optional<MessageBoxText> boxFor(const QString &field, std::string &fault)
{
    const std::string bytes = bytesOf(field, fault);
    if (!fault.empty())
        return std::nullopt;
    try {
        parseInteger(bytes);
    } catch (const std::exception &e) {
        // Any exception is taken here; one with other words than the conversion's ends as a fault
        // in boxOf.
        return boxOf(e, bytes, fault);
    }
    return std::nullopt;
}

// The box for the error the conversion raises for field, that error made without the throw,
// whether or not the field's text converts; nothing with a fault.
std::optional<MessageBoxText> errorBoxFor(const QString &field, std::string &fault)
{
    const std::string bytes = bytesOf(field, fault);
    if (!fault.empty())
        return std::nullopt;
    return boxOf(EConvertError(bytes), bytes, fault);
}

bool reorders(char32_t u)
{
    const QChar::Direction d = QChar::direction(u);
    return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN;
}

} // namespace

QString textOf(char32_t u)
{
    // Below U+10000 the value becomes one unit unchanged, which keeps a lone surrogate alone;
    // above, it becomes a pair, so U+1F600 gives two units.
    return u >= 0x10000 ? QString::fromUcs4(&u, 1) : QString(QChar(char16_t(u)));
}

bool invisibleOrBlank(char32_t u)
{
    switch (QChar::category(u)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        return u != 0x20;
    // Other categories still go through the list below, since some invisible characters count as
    // marks or letters: U+034F is a mark, U+3164 a letter.
    default:
        break;
    }
    // Default_Ignorable_Code_Point, as Unicode's DerivedCoreProperties lists it.
    const auto in = [u](char32_t first, char32_t last) { return u >= first && u <= last; };
    return u == 0xad || u == 0x34f || u == 0x61c || in(0x115f, 0x1160) || in(0x17b4, 0x17b5) ||
           in(0x180b, 0x180f) || in(0x200b, 0x200f) || in(0x202a, 0x202e) || in(0x2060, 0x206f) ||
           u == 0x3164 || in(0xfe00, 0xfe0f) || u == 0xfeff || u == 0xffa0 || in(0xfff0, 0xfff8) ||
           in(0x1bca0, 0x1bca3) || in(0x1d173, 0x1d17a) || in(0xe0000, 0xe0fff) || u == 0x2800 ||
           u == 0xfffc;
}

BoxModel::BoxModel()
{
    const QString prefix = QStringLiteral("'");
    for (char32_t u = 0; u <= 0x10ffff; ++u) {
        if (u >= '0' && u <= '9')
            continue; // a number, no error: shown as itself in the field
        const QString field = textOf(u);
        std::string fault;
        const std::optional<MessageBoxText> raised = errorBoxFor(field, fault);
        if (!raised) {
            tableFault_ = said(QString::fromStdString(fault), u);
            return;
        }
        const MessageBoxText &box = *raised;
        // Alone, a character is never isolated: a right-to-left one shows as itself.
        QString shown = box.shown;
        // Takes off the isolated frame: three units before the character, one more ahead of the
        // closing words. For U+05D0 the text has 3 + 1 + 1 + 31 = 36 units, and mid(3, 1) leaves
        // the letter.
        if (shown.startsWith(QChar(u'\u200e')))
            shown = shown.mid(3, shown.size() - 3 - kWords.size() - 1);
        else
            shown = shown.mid(prefix.size(), shown.size() - prefix.size() - kWords.size());
        // A character shown as itself gets no table entry, so checkBox accepts it only as plain
        // text.
        if (shown == field) {
            if (invisibleOrBlank(u)) {
                tableFault_ = said(QStringLiteral("shows as itself though invisible or blank:"), u);
                return;
            }
            continue;
        }
        if (shown.size() < 3 || shown.front() != QChar(kOpen) || shown.back() != QChar(kClose) ||
            shown.indexOf(QChar(kOpen), 1) >= 0 ||
            shown.indexOf(QChar(kClose)) != shown.size() - 1) {
            tableFault_ = said(QStringLiteral("a stand-in not between \u2039 and \u203a:"), u);
            return;
        }
        if (byShown_.contains(shown)) {
            tableFault_ =
                said(QStringLiteral("%1 stands for %2 and").arg(shown, code(byShown_[shown])), u);
            return;
        }
        // The spoken text carries no isolation marks, so its frame is the same for right-to-left
        // characters.
        if (!box.spoken.startsWith(prefix) || !box.spoken.endsWith(kWords)) {
            tableFault_ = said(QStringLiteral("spoken out of the message's words:"), u);
            return;
        }
        byShown_.insert(shown, u);
        byCode_.insert(u, {shown, box.spoken.mid(prefix.size(), box.spoken.size() - prefix.size() -
                                                                    kWords.size())});
    }
}

std::string BoxModel::check(const QString &field) const
{
    std::string fault;
    const std::optional<MessageBoxText> raised = boxFor(field, fault);
    // A field that converts, such as "12", raises no box and passes with an empty fault.
    if (!fault.empty() || !raised)
        return fault;
    return checkBox(field, *raised, boxFor(field, fault));
}

std::string BoxModel::checkError(const QString &field) const
{
    std::string fault;
    const std::optional<MessageBoxText> raised = errorBoxFor(field, fault);
    if (!raised)
        return fault;
    return checkBox(field, *raised, errorBoxFor(field, fault));
}

std::string BoxModel::checkBox(const QString &field, const MessageBoxText &box,
                               const std::optional<MessageBoxText> &again) const
{
    if (!again || again->shown != box.shown || again->spoken != box.spoken)
        return "the same field text gives another box";

    const bool isolated = box.shown.startsWith(QChar(u'\u200e'));
    const QString prefix = isolated ? QStringLiteral("\u200e'\u2068") : QStringLiteral("'");
    const QString suffix = isolated ? QStringLiteral("\u2069") + kWords : kWords;
    // The size test keeps the two ends from overlapping: the closing words alone, 31 units, both
    // start with a quote and end rightly, yet fall short of 1 + 31.
    if (!box.shown.startsWith(prefix) || !box.shown.endsWith(suffix) ||
        box.shown.size() < prefix.size() + suffix.size())
        return "the box's text is not in the message's words";
    const QString inner =
        box.shown.mid(prefix.size(), box.shown.size() - prefix.size() - suffix.size());

    QString readBack;
    QString spoken = QStringLiteral("'");
    bool showsReordering = false;
    bool afterStandIn = false;
    for (qsizetype i = 0; i < inner.size();) {
        if (inner[i] == QChar(kOpen)) {
            const qsizetype close = inner.indexOf(QChar(kClose), i);
            // Without a closing mark, close is -1 and mid takes the rest, which the message then
            // quotes.
            const auto found = byShown_.constFind(inner.mid(i, close < 0 ? -1 : close - i + 1));
            if (close < 0 || found == byShown_.constEnd())
                return "a stand-in that stands for no character: " +
                       inner.mid(i, close < 0 ? -1 : close - i + 1).toStdString();
            readBack += textOf(*found);
            spoken += byCode_[*found].spoken;
            i = close + 1;
            if (i < inner.size() && inner[i] == QChar(kOpen))
                return "two stand-ins with no break between them";
            if (i < inner.size() && inner[i] == QChar(kBreak) &&
                (i + 1 == inner.size() || inner[i + 1] != QChar(kOpen)))
                return "a break after a stand-in that no stand-in follows";
            afterStandIn = true;
            continue;
        }
        if (inner[i] == QChar(kBreak) && afterStandIn) {
            ++i;
            afterStandIn = false;
            continue;
        }
        char32_t u = inner[i].unicode();
        qsizetype units = 1;
        // A surrogate without its partner stays a single unit and is reported just below as
        // invisible.
        if (inner[i].isHighSurrogate() && i + 1 < inner.size() && inner[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(inner[i], inner[i + 1]);
            units = 2;
        }
        if (invisibleOrBlank(u))
            return said(QStringLiteral("shown as itself though invisible or blank:"), u);
        if (u == kClose)
            return "a \u203a that ends no stand-in";
        showsReordering = showsReordering || reorders(u);
        readBack += inner.mid(i, units);
        spoken += inner.mid(i, units);
        i += units;
        afterStandIn = false;
    }
    spoken += kWords;

    if (readBack != field)
        return "the box's text reads back as another text: " + readBack.toStdString();
    if (isolated != showsReordering)
        return isolated ? "isolated, with no right-to-left text shown"
                        : "right-to-left text shown, not isolated";
    if (box.spoken != spoken)
        return "spoken otherwise than shown: " + box.spoken.toStdString();
    // The frame is left out of the limits: one plain unit allows 32 + 9 = 41 shown and 32 + 48 =
    // 80 spoken. Breaks count towards the shown limit.
    const qsizetype framing = prefix.size() + suffix.size();
    if (box.shown.size() > framing + 9 * field.size() ||
        box.spoken.size() > framing + 48 * field.size())
        return "longer than 9 units shown, or 48 spoken, for each of the field's";
    return {};
}

} // namespace boxcheck
