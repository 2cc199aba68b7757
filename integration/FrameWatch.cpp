/*
 * Hands the frame extents an X window manager sets on a window to a callback, as each change
 * arrives, until the callback returns true. A filter object owned by the window sees the native
 * events Qt reads, picks out changes of that one property and then fetches the value from the
 * server. Off the xcb platform, or built without xcb, nothing is installed and the callback is
 * never called.
 */
#include "integration/FrameWatch.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(CUBEROOT_HAVE_XCB) && !QT_CONFIG(xcb)
#undef CUBEROOT_HAVE_XCB
#endif
#ifdef CUBEROOT_HAVE_XCB
#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{

template <class T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// Watches one window's _NET_FRAME_EXTENTS among the events that Qt reads from X; lives as long
// as the window, or until it is told enough.
class FrameWatch : public QObject, public QAbstractNativeEventFilter
{
  public:
    FrameWatch(QWidget &window, xcb_connection_t *c, std::function<bool(const QMargins &)> reported)
        : QObject(&window), c_(c), window_(static_cast<xcb_window_t>(window.winId())),
          reported_(std::move(reported))
    {
        // The atom's answer is taken with the first event of a property: no wait before mapping.
        static constexpr char name[] = "_NET_FRAME_EXTENTS";
        // The length leaves out the terminating null: 19 bytes less 1 gives 18. The 0 has the
        // server create the atom if it does not exist yet.
        atomAsked_ = xcb_intern_atom(c, 0, sizeof name - 1, name);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~FrameWatch() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        // An answer never fetched would otherwise stay queued in the connection.
        if (!atomTaken_)
            xcb_discard_reply(c_, atomAsked_.sequence);
    }
    FrameWatch(const FrameWatch &) = delete;
    FrameWatch &operator=(const FrameWatch &) = delete;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (done_ || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The mask drops the top bit, which marks events sent by another client.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // extents() comes last because its first call may block for the atom's answer; other
        // windows' events and deletions never get that far.
        if (e->window != window_ || e->state != XCB_PROPERTY_NEW_VALUE || e->atom != extents())
            return false;
        const XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, window_, extents_, XCB_ATOM_CARDINAL, 0, 4), nullptr),
            &std::free);
        if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
            xcb_get_property_value_length(reply.get()) != 16)
            return false;
        // X gives left, right, top, bottom, while QMargins takes left, top, right, bottom: 4, 5,
        // 30, 6 becomes QMargins(4, 30, 5, 6).
        const auto *lrtb = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
        const QMargins frame{int(lrtb[0]), int(lrtb[2]), int(lrtb[1]), int(lrtb[3])};
        if (reported_(frame)) {
            // Deletion waits for the event loop since this method is still running; until then
            // done_ keeps further events from the callback.
            done_ = true;
            deleteLater();
        }
        // What the report led to goes to the window manager now, not once Qt has painted again.
        xcb_flush(c_);
        // False lets Qt handle the event too.
        return false;
    }

  private:
    xcb_atom_t extents()
    {
        if (!atomTaken_) {
            atomTaken_ = true;
            const XcbReply<xcb_intern_atom_reply_t> atom(
                xcb_intern_atom_reply(c_, atomAsked_, nullptr), &std::free);
            if (!atom)
                done_ = true;
            else
                extents_ = atom->atom;
        }
        return extents_;
    }

    xcb_connection_t *c_;
    xcb_window_t window_;
    xcb_intern_atom_cookie_t atomAsked_{};
    bool atomTaken_ = false;
    xcb_atom_t extents_ = XCB_ATOM_NONE;
    std::function<bool(const QMargins &)> reported_;
    bool done_ = false;
};

} // namespace
#endif

void watchReportedFrame(QWidget &window, std::function<bool(const QMargins &)> reported)
{
#ifdef CUBEROOT_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->connection() != nullptr)
        new FrameWatch(window, x11->connection(), std::move(reported));
#else
    (void)window;
    (void)reported;
#endif
}
