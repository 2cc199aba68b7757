#include "platform/Application.h"

#include "platform/IntegerText.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace
{

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define CUBEROOT_DISPLAY_CHECK 1

// While the toolkit starts on a platform of its own choosing, its messages are held back: when it
// reaches no display it says so in several lines and aborts, which becomes one line and status 1
// here. Once it has started they are passed on as they came.
struct HeldMessage {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;

    QMessageLogContext context() const
    {
        const auto orNull = [](const QByteArray &b) {
            return b.isNull() ? nullptr : b.constData();
        };
        return QMessageLogContext(orNull(file), line, orNull(function), orNull(category));
    }
};

struct StartMessages {
    std::mutex mutex;
    bool holding = false;
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;
    std::string program;
};

StartMessages &startMessages()
{
    static StartMessages s;
    return s;
}

bool platformChosen(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

// What the X and Wayland platforms say when the display they were given does not answer.
bool saysNoConnection(const HeldMessage &m)
{
    return m.text.contains(QLatin1String("could not connect to display")) ||
           m.text.startsWith(QLatin1String("Failed to create wl_display"));
}

QString displayVariable(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return QString::fromLatin1(name) +
           (value.isEmpty() ? QStringLiteral(" not set") : QLatin1Char('=') + value);
}

// Hands a message to the handler that was there before, or writes it as Qt's own handler would.
void passOn(QtMessageHandler to, const HeldMessage &m)
{
    const QMessageLogContext context = m.context();
    if (to != nullptr)
        to(m.type, context, m.text);
    else
        std::fprintf(stderr, "%s\n",
                     qFormatLogMessage(m.type, context, m.text).toLocal8Bit().constData());
}

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    StartMessages &s = startMessages();
    HeldMessage m{type,
                  QByteArray(context.category),
                  QByteArray(context.file),
                  QByteArray(context.function),
                  context.line,
                  text};
    std::unique_lock lock(s.mutex);
    if (!s.holding) { // from another thread, just as holding ended
        lock.unlock();
        passOn(s.previous, m);
        return;
    }
    if (type != QtFatalMsg) {
        s.held.push_back(std::move(m));
        return;
    }

    // The toolkit gives up: no platform could start.
    const bool noDisplay =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (noDisplay || std::any_of(s.held.begin(), s.held.end(), saysNoConnection)) {
        const QString line =
            noDisplay
                ? QStringLiteral("no display found: neither DISPLAY nor WAYLAND_DISPLAY is set")
                : QStringLiteral("cannot connect to the display (%1, %2)")
                      .arg(displayVariable("DISPLAY"), displayVariable("WAYLAND_DISPLAY"));
        std::fprintf(stderr, "%s: %s\n", s.program.c_str(), line.toLocal8Bit().constData());
        std::fflush(stderr);
        // Nothing has started that needs ending, and exit handlers must not tear down the
        // half-built toolkit.
        std::_Exit(1);
    }
    // Another failure: the toolkit's own words, and its abort once this returns.
    for (const HeldMessage &h : s.held)
        passOn(s.previous, h);
    s.held.clear();
    passOn(s.previous, m);
}

void startHolding(int argc, char **argv)
{
    if (platformChosen(argc, argv))
        return;
    StartMessages &s = startMessages();
    std::lock_guard lock(s.mutex);
    const char *program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    const char *slash = std::strrchr(program, '/');
    s.program = slash != nullptr ? slash + 1 : program;
    s.holding = true;
    s.previous = qInstallMessageHandler(holdStartMessage);
}

// Started: hands the previous handler back and passes on what was held, in order.
void endHolding()
{
    StartMessages &s = startMessages();
    std::vector<HeldMessage> held;
    {
        std::lock_guard lock(s.mutex);
        if (!s.holding)
            return;
        s.holding = false;
        qInstallMessageHandler(s.previous);
        held.swap(s.held);
    }
    for (const HeldMessage &m : held)
        qt_message_output(m.type, m.context(), m.text);
}
#endif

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
    : QApplication(beforeStart(argc, argv), argv), title_(titleFromPath(applicationFilePath()))
{
#ifdef CUBEROOT_DISPLAY_CHECK
    endHolding();
#endif
}

int &TApplication::beforeStart(int &argc, char **argv)
{
#ifdef CUBEROOT_DISPLAY_CHECK
    startHolding(argc, argv);
#else
    (void)argv;
#endif
    return argc;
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

int TApplication::finish(int status)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return status;
    // Qt's Wayland event thread may quit with a read still prepared for it, and its frame thread
    // then waits for that read for ever. Nothing is left to save: end here.
    std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
