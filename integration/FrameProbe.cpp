#include "integration/FrameProbe.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMoveEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

#if defined(CUBEROOT_HAVE_XCB) && !QT_CONFIG(xcb)
#undef CUBEROOT_HAVE_XCB
#endif
#ifdef CUBEROOT_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace
{

template <class T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// Returns the values of a window property, or nullptr when it is not set.
XcbReply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name,
                                            xcb_atom_t type, std::uint8_t format = 32)
{
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr),
        &std::free);
    if (reply && (reply->type != type || reply->format != format))
        reply.reset();
    return reply;
}

// The atoms that the probe asks about.
struct Atoms {
    xcb_atom_t supported, extents, check, name, utf8;
};

// Returns the X connection and the probe's atoms, or no connection where there is none. The atoms
// are asked for once per connection.
std::pair<xcb_connection_t *, Atoms> x11Atoms()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 != nullptr ? x11->connection() : nullptr;
    static std::pair<xcb_connection_t *, Atoms> interned{};
    if (c == nullptr)
        return {};
    if (c == interned.first)
        return interned;
    const std::array<const char *, 5> names{"_NET_SUPPORTED", "_NET_FRAME_EXTENTS",
                                            "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME",
                                            "UTF8_STRING"};
    std::array<xcb_intern_atom_cookie_t, 5> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] =
            xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, 5> atoms{};
    bool all = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr),
                                                      &std::free);
        all = all && reply;
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    if (!all)
        return {};
    interned = {c, {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]}};
    return interned;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Returns whether the window manager announces _NET_FRAME_EXTENTS.
bool extentsAnnounced(xcb_connection_t *c, const Atoms &atoms)
{
    const auto announced = property(c, rootWindow(c), atoms.supported, XCB_ATOM_ATOM);
    if (!announced)
        return false;
    const auto *begin = static_cast<const xcb_atom_t *>(xcb_get_property_value(announced.get()));
    const auto *end = begin + xcb_get_property_value_length(announced.get()) / 4;
    return std::find(begin, end, atoms.extents) != end;
}

// Returns the name of the window manager that announces _NET_FRAME_EXTENTS, as its check window
// gives it (_NET_WM_NAME), or an empty string.
QString framingManager()
{
    const auto [c, atoms] = x11Atoms();
    if (c == nullptr || !extentsAnnounced(c, atoms))
        return {};
    const auto check = property(c, rootWindow(c), atoms.check, XCB_ATOM_WINDOW);
    if (!check || xcb_get_property_value_length(check.get()) != 4)
        return {};
    const auto name =
        property(c, *static_cast<const xcb_window_t *>(xcb_get_property_value(check.get())),
                 atoms.name, atoms.utf8, 8);
    if (!name)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name.get())),
                             xcb_get_property_value_length(name.get()));
}

// What an X window manager has said of the frame of window: nothing (_NET_FRAME_EXTENTS not
// announced, or not on X), that it will report it (announced, not set yet), or the frame it set,
// zero margins for none.
struct X11Report {
    enum { None, Pending, Set } state = None;
    QMargins frame;
};

X11Report x11Report(const QWidget &window)
{
    const auto [c, atoms] = x11Atoms();
    if (c == nullptr || window.windowHandle() == nullptr || !extentsAnnounced(c, atoms))
        return {};
    const auto set =
        property(c, static_cast<xcb_window_t>(window.winId()), atoms.extents, XCB_ATOM_CARDINAL);
    if (!set || xcb_get_property_value_length(set.get()) != 16)
        return {X11Report::Pending, {}};
    const auto *lrtb = static_cast<const std::uint32_t *>(xcb_get_property_value(set.get()));
    return {X11Report::Set, QMargins(int(lrtb[0]), int(lrtb[2]), int(lrtb[1]), int(lrtb[3]))};
}

} // namespace
#endif

FrameNow frameNow(const QWidget &window)
{
    if (window.windowHandle() == nullptr)
        return {};
#ifdef CUBEROOT_HAVE_XCB
    // Where an X window manager reports the frame, its report is the frame: before it comes, Qt
    // measures the frame from the window that the window was reparented into, which need not have
    // its final size yet (Mutter 48's frames process sizes it later), and Qt keeps that measure
    // until its next event about the window, which may come after the report.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const X11Report report = x11Report(window);
        if (report.state == X11Report::Pending)
            return {{}, true};
        if (report.state == X11Report::Set)
            return {report.frame, !report.frame.isNull()};
    }
#endif
    return {visibleFrame(window.windowHandle()->frameMargins()), false};
}

#ifdef CUBEROOT_HAVE_XCB
namespace
{

// The file of the frames remembered, one per window manager, in the user's cache; empty where
// the frame is not remembered (not on X, or no cache folder).
QString memoryFile()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/cuberoot-tester/frames.conf");
}

// The key in that file of the window manager at hand, or empty where none reports frames.
QString managerKey()
{
    QString manager = framingManager();
    if (manager.isEmpty())
        return {};
    // A slash would make a group of the key, a backslash an escape.
    manager.replace(QLatin1Char('/'), QLatin1Char('_'))
        .replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("frames/") + manager;
}

QString frameText(const QMargins &frame)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(frame.left())
        .arg(frame.top())
        .arg(frame.right())
        .arg(frame.bottom());
}

// Returns the frame kept under key in file, or none.
QMargins keptFrame(const QString &file, const QString &key)
{
    const QStringList sides =
        QSettings(file, QSettings::IniFormat).value(key).toString().split(QLatin1Char(' '));
    if (sides.size() != 4)
        return {};
    std::array<int, 4> ltrb{};
    for (std::size_t i = 0; i < ltrb.size(); ++i) {
        bool ok = false;
        ltrb[i] = sides[int(i)].toInt(&ok);
        // A frame wider than a screen is no frame this program was given.
        if (!ok || ltrb[i] < 0 || ltrb[i] > 4096)
            return {};
    }
    return {ltrb[0], ltrb[1], ltrb[2], ltrb[3]};
}

} // namespace
#endif

void refreshWidgetFrame(QWidget &window)
{
    // Qt's widget window takes the platform's frame in as it handles a move, whether or not the
    // position changed; it passes the move on to the widget only when it did.
    if (QWindow *handle = window.windowHandle()) {
        QMoveEvent move(handle->position(), handle->position());
        QCoreApplication::sendEvent(handle, &move);
    }
}

QMargins rememberedFrame(const QWidget &window)
{
#ifdef CUBEROOT_HAVE_XCB
    // The file first: with none, the window manager need not be asked.
    const QString file = memoryFile();
    if (window.windowHandle() == nullptr || file.isEmpty() || !QFileInfo::exists(file))
        return {};
    const QString key = managerKey();
    return key.isEmpty() ? QMargins() : keptFrame(file, key);
#else
    (void)window;
    return {};
#endif
}

void rememberFrame(const QWidget &window, const QMargins &frame)
{
#ifdef CUBEROOT_HAVE_XCB
    const QString file = memoryFile();
    // No frame to keep and none kept: nothing to forget.
    if (window.windowHandle() == nullptr || file.isEmpty() ||
        (frame.isNull() && !QFileInfo::exists(file)))
        return;
    const QString key = managerKey();
    if (key.isEmpty() || keptFrame(file, key) == frame)
        return;
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return;
    QSettings settings(file, QSettings::IniFormat);
    if (frame.isNull())
        settings.remove(key);
    else
        settings.setValue(key, frameText(frame));
#else
    (void)window;
    (void)frame;
#endif
}

namespace
{

// Returns whether Qt's Wayland platform draws the frame with its Adwaita decoration: the one asked
// for by name, or otherwise the one it picks where the desktop is GNOME, from Qt 6.8 on.
bool adwaitaDecoration()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland") ||
        QLibraryInfo::version() < QVersionNumber(6, 8))
        return false;
    const QByteArray asked = qgetenv("QT_WAYLAND_DECORATION");
    if (!asked.isEmpty())
        return asked == "adwaita";
    return qgetenv("XDG_CURRENT_DESKTOP").toUpper().split(':').contains("GNOME");
}

} // namespace

QMargins visibleFrame(const QMargins &frame)
{
    // A frame with a side below zero is none yet: before the window manager sets
    // _NET_FRAME_EXTENTS, Qt's X platform measures the frame from the window that the window was
    // reparented into, which Mutter 48's frames process sizes only later (29x69 at first, around
    // a window of 310x230).
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return {};
    // The decoration's band, in the window's own pixels. A side that lies against the screen's
    // edge (maximized or tiled) has none; the frame then stays as reported. Qt tells neither the
    // band nor the decoration it chose: frameMargins() takes the band in, and the native
    // interfaces of Qt 6.8 to 6.11 name no decoration. Both are Qt's own, copied: a change to
    // either shows in Mutter.ProgramWindow (the window geometry Mutter is told, 310x230) and in
    // Mutter.FrameCheck (Qt's frame, band included, 330x250).
    constexpr int band = 10;
    if (!adwaitaDecoration() || frame.left() <= band || frame.top() <= band ||
        frame.right() <= band || frame.bottom() <= band)
        return frame;
    return frame - QMargins(band, band, band, band);
}
