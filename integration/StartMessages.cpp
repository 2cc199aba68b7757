#include "integration/StartMessages.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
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

// Says why the toolkit could not start on the display, in one line, and ends the process: nothing
// has started that needs ending, and exit handlers must not tear down the half-built toolkit.
// Only the first caller speaks: Qt's Wayland event thread and the main thread can both find the
// connection broken; a later caller waits for the end.
[[noreturn]] void giveUp(const std::string &program, const QString &why)
{
    static std::atomic_flag given;
    if (given.test_and_set())
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    std::fprintf(stderr, "%s: %s\n", program.c_str(), why.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

QString displayNamed()
{
    return QStringLiteral("(%1, %2)")
        .arg(displayVariable("DISPLAY"), displayVariable("WAYLAND_DISPLAY"));
}

// What Qt's X and Wayland platforms say as they end the process, the connection gone: the X one
// with status 1, the Wayland one with 1 (Qt 6.4) or 255 (Qt 6.8).
bool saysConnectionLost(const QString &text)
{
    return text.startsWith(QLatin1String("The X11 connection broke")) ||
           text.startsWith(QLatin1String("The Wayland connection broke")) ||
           text.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

[[noreturn]] void giveUpLost(const std::string &program, const QString &text)
{
    giveUp(program,
           QStringLiteral("lost the connection to the display %1: %2").arg(displayNamed(), text));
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
        // A display that takes the connection and drops it: the toolkit exits right after this.
        if (saysConnectionLost(m.text))
            giveUpLost(s.program, m.text);
        s.held.push_back(std::move(m));
        return;
    }

    // The toolkit gives up: no platform could start.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        giveUp(s.program,
               QStringLiteral("no display found: neither DISPLAY nor WAYLAND_DISPLAY is set"));
    if (std::any_of(s.held.begin(), s.held.end(), saysNoConnection))
        giveUp(s.program, QStringLiteral("cannot connect to the display ") + displayNamed());
    // Another failure: the toolkit's own words, and its abort once this returns.
    for (const HeldMessage &h : s.held)
        passOn(s.previous, h);
    s.held.clear();
    passOn(s.previous, m);
}

// Once the toolkit has started, every message passes on as it comes, but the last one before the
// toolkit ends the process for a lost display, which ends it here: status 1 and one line, on
// every platform and Qt version, as at start-up.
void watchForLostDisplay(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    StartMessages &s = startMessages();
    if (saysConnectionLost(text))
        giveUpLost(s.program, text);
    if (s.previous != nullptr)
        s.previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n",
                     qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

// GDK, which Qt's GTK platform theme starts beside Qt's own connection to the display, ends the
// process itself when it finds that connection gone: a message of its log domain, then _exit(1).
// Whichever of the two finds it first ends the process, so GDK's message too becomes the
// program's one line. GLib comes with Qt's GLib event loop, or not at all: its structured logging,
// through which every message passes, is looked up as the process runs, its interface (stable
// since GLib 2.50) written out here. A process may set GLib's log writer once; nothing else in
// this one does.
struct GLogField {
    const char *key;
    const void *value;
    std::ptrdiff_t length; // -1: a string ending in a zero
};
using GLogWriterFunc = int (*)(int level, const GLogField *fields, std::size_t count, void *data);
using GLogSetWriterFunc = void (*)(GLogWriterFunc writer, void *data, void (*free)(void *));
GLogWriterFunc gLogWriterDefault = nullptr;

// What GDK 3 says as it ends the process, the Wayland or X connection gone.
bool gdkSaysConnectionLost(const QString &text)
{
    return text.startsWith(QLatin1String("Error reading events from display")) ||
           text.contains(QLatin1String("dispatching to Wayland display")) ||
           text.contains(QLatin1String("lost its connection to the display")) ||
           text.contains(QLatin1String("Fatal IO error"));
}

int onGLibMessage(int level, const GLogField *fields, std::size_t count, void *data)
{
    QByteArray domain;
    QString text;
    for (std::size_t i = 0; i < count; ++i) {
        const char *value = static_cast<const char *>(fields[i].value);
        const QByteArray field =
            fields[i].length < 0 ? QByteArray(value) : QByteArray(value, fields[i].length);
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
            domain = field;
        else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
            text = QString::fromUtf8(field).trimmed();
    }
    if (domain == "Gdk" && gdkSaysConnectionLost(text))
        giveUpLost(startMessages().program, text.section(QLatin1Char('\n'), 0, 0));
    return gLogWriterDefault(level, fields, count, data);
}

void watchGdkForLostDisplay()
{
    const auto set =
        reinterpret_cast<GLogSetWriterFunc>(dlsym(RTLD_DEFAULT, "g_log_set_writer_func"));
    gLogWriterDefault =
        reinterpret_cast<GLogWriterFunc>(dlsym(RTLD_DEFAULT, "g_log_writer_default"));
    if (set != nullptr && gLogWriterDefault != nullptr)
        set(onGLibMessage, nullptr, nullptr);
}

// Whether the Wayland display named by a relative WAYLAND_DISPLAY cannot be found: it lies in
// XDG_RUNTIME_DIR, which must be an absolute path. The Wayland library would say so on stderr
// itself, past the toolkit's messages.
bool waylandRuntimeDirMissing()
{
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !display.isEmpty() && !display.startsWith('/') &&
           qEnvironmentVariableIsEmpty("WAYLAND_SOCKET") && !runtime.startsWith('/');
}

// A toolkit that exits while it starts, its messages still held, ends with one line that says
// what it said last.
void onExitWhileHolding()
{
    StartMessages &s = startMessages();
    std::unique_lock lock(s.mutex);
    if (!s.holding)
        return;
    QString why = QStringLiteral("cannot start on the display ") + displayNamed();
    if (!s.held.empty())
        why += QStringLiteral(": ") + s.held.back().text;
    giveUp(s.program, why);
}

} // namespace

void holdStartMessages(int argc, char **argv)
{
    StartMessages &s = startMessages();
    std::lock_guard lock(s.mutex);
    const char *program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    const char *slash = std::strrchr(program, '/');
    s.program = slash != nullptr ? slash + 1 : program;
    if (platformChosen(argc, argv))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && waylandRuntimeDirMissing())
        giveUp(s.program, QStringLiteral("cannot connect to the display %1: XDG_RUNTIME_DIR is not "
                                         "set to an absolute path")
                              .arg(displayNamed()));
    s.holding = true;
    s.previous = qInstallMessageHandler(holdStartMessage);
    static const bool atExit = std::atexit(onExitWhileHolding) == 0;
    (void)atExit;
}

void releaseStartMessages()
{
    StartMessages &s = startMessages();
    bool holding = false;
    {
        std::lock_guard lock(s.mutex);
        holding = s.holding;
    }
    // A Wayland display may take the connection and then drop it: one round trip tells, while the
    // messages are still held.
    if (holding && QGuiApplication::platformName() == QLatin1String("wayland"))
        QGuiApplication::sync();
    watchGdkForLostDisplay();
    std::vector<HeldMessage> held;
    {
        std::lock_guard lock(s.mutex);
        if (s.holding)
            qInstallMessageHandler(watchForLostDisplay);
        else
            s.previous = qInstallMessageHandler(watchForLostDisplay);
        s.holding = false;
        held.swap(s.held);
    }
    for (const HeldMessage &m : held)
        qt_message_output(m.type, m.context(), m.text);
}
#else
void holdStartMessages(int, char **) {}
void releaseStartMessages() {}
#endif
