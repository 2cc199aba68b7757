#include "integration/FrameProbe.h"

#include <QByteArrayList>
#include <QGuiApplication>
#include <QLibraryInfo>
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

namespace
{

template <class T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// Returns the values of a window property, or nullptr when it is not set.
XcbReply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name,
                                            xcb_atom_t type)
{
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr),
        &std::free);
    if (reply && (reply->type != type || reply->format != 32))
        reply.reset();
    return reply;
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
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr || window.windowHandle() == nullptr)
        return {};
    const std::array<const char *, 2> names{"_NET_SUPPORTED", "_NET_FRAME_EXTENTS"};
    std::array<xcb_intern_atom_cookie_t, 2> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] =
            xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, 2> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr),
                                                      &std::free);
        if (!reply)
            return {};
        atoms[i] = reply->atom;
    }
    const auto [supported, extents] = atoms;

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto announced = property(c, root, supported, XCB_ATOM_ATOM);
    if (!announced)
        return {};
    const auto *begin = static_cast<const xcb_atom_t *>(xcb_get_property_value(announced.get()));
    const auto *end = begin + xcb_get_property_value_length(announced.get()) / 4;
    if (std::find(begin, end, extents) == end)
        return {};

    const auto set =
        property(c, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL);
    if (!set || xcb_get_property_value_length(set.get()) != 16)
        return {X11Report::Pending, {}};
    const auto *lrtb = static_cast<const std::uint32_t *>(xcb_get_property_value(set.get()));
    return {X11Report::Set, QMargins(int(lrtb[0]), int(lrtb[2]), int(lrtb[1]), int(lrtb[3]))};
}

} // namespace
#endif

bool frameMayBeReportedLater(const QWidget &window)
{
#ifdef CUBEROOT_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const X11Report report = x11Report(window);
        return report.state == X11Report::Pending ||
               (report.state == X11Report::Set && !report.frame.isNull());
    }
#endif
    (void)window;
    return false;
}

QMargins knownFrame(const QWidget &window)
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
        if (report.state != X11Report::None)
            return report.frame;
    }
#endif
    return visibleFrame(window.windowHandle()->frameMargins());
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
