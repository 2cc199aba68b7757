#include "platform/DisplayCheck.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{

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

} // namespace

void holdStartMessages(int argc, char **argv)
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

void releaseStartMessages()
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
#else
void holdStartMessages(int, char **) {}
void releaseStartMessages() {}
#endif
