#include "platform/Application.h"

#include "platform/IntegerText.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <cstdio>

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

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv), title_(titleFromPath(applicationFilePath()))
{
}

TApplication *TApplication::instance()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

QString TApplication::titleFromPath(const QString &path)
{
    qsizetype start = path.lastIndexOf(QLatin1Char('/')) + 1;
#ifdef Q_OS_WIN
    start = std::max(start, path.lastIndexOf(QLatin1Char('\\')) + 1);
#endif
    QString name = path.mid(start);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::messageBoxText(std::string_view message, std::optional<UserText> user)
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

void TApplication::showException(std::string_view message, std::optional<UserText> user)
{
    QMessageBox box(QMessageBox::Critical, title_, messageBoxText(message, user), QMessageBox::Ok,
                    activeWindow());
    // The message carries user text: never let it be read as markup.
    box.setTextFormat(Qt::PlainText);
    // Each box's button gets a new icon from the style, whose images would be cached again under
    // new keys each time it is drawn; the first one serves every box.
    if (QAbstractButton *ok = box.button(QMessageBox::Ok); ok != nullptr && !ok->icon().isNull()) {
        if (okIcon_.isNull())
            okIcon_ = ok->icon();
        else
            ok->setIcon(okIcon_);
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void TApplication::reportException(const std::exception &e) noexcept
{
    if (const auto *convert = dynamic_cast<const EConvertError *>(&e))
        reportException(convert->message(), UserText{convert->textOffset(), convert->textSize()});
    else
        reportException(e.what());
}

void TApplication::reportException(std::string_view message, std::optional<UserText> user) noexcept
{
    try {
        if (TApplication *app = instance()) {
            app->showException(message, user);
            return;
        }
    } catch (...) {
    }
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}
