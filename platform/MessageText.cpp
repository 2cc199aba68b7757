#include "platform/MessageText.h"

namespace
{

constexpr char16_t kLeftToRightMark = 0x200e;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

QString fromUtf8(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The user's text as the box shows it, to be put between FSI and PDI: control characters and
// line breaks become their visible symbols, isolates it opens are closed at its end, and a PDI
// it holds with no isolate of its own open gets one, so that none closes the surrounding FSI.
QString isolatedUserText(const QString &text)
{
    QString shown;
    shown.reserve(text.size() + 2);
    int open = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20) {
            shown += QChar(char16_t(0x2400 + u)); // ␀ … ␟
        } else if (u == 0x7f) {
            shown += QChar(char16_t(0x2421)); // ␡
        } else if (u == 0x85 || u == 0x2028 || u == 0x2029) {
            shown += QChar(char16_t(0x2424)); // ␤: a line break would split the message
        } else {
            if (u >= 0x2066 && u <= 0x2068) { // LRI, RLI, FSI
                ++open;
            } else if (u == kPopDirectionalIsolate) {
                if (open == 0)
                    shown += QChar(kFirstStrongIsolate);
                else
                    --open;
            }
            shown += c;
        }
    }
    shown += QString(open, QChar(kPopDirectionalIsolate));
    return shown;
}

} // namespace

QString messageBoxText(std::string_view message, std::optional<UserText> user)
{
    QString text;
    if (user && user->offset <= message.size() && user->size <= message.size() - user->offset) {
        text = QChar(kLeftToRightMark) + fromUtf8(message.substr(0, user->offset)) +
               QChar(kFirstStrongIsolate) +
               isolatedUserText(fromUtf8(message.substr(user->offset, user->size))) +
               QChar(kPopDirectionalIsolate) + fromUtf8(message.substr(user->offset + user->size));
    } else {
        text = fromUtf8(message);
    }
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += QLatin1Char('.');
    return text;
}
