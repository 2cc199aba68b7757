#include "platform/Form.h"

#include "platform/KeyPreview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(CUBEROOT_HAVE_XCB) && !QT_CONFIG(xcb)
#undef CUBEROOT_HAVE_XCB
#endif
#ifdef CUBEROOT_HAVE_XCB
#include <QThread>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#endif

namespace
{

#ifdef CUBEROOT_HAVE_XCB
template <class T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// Returns the atoms of names, asked for in one round trip; XCB_ATOM_NONE where the server failed.
template <std::size_t N>
std::array<xcb_atom_t, N> internAtoms(xcb_connection_t *c, const std::array<const char *, N> &names)
{
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] =
            xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> atoms{};
    for (std::size_t i = 0; i < N; ++i) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr),
                                                      &std::free);
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

// Returns the 32-bit values of a window property, empty when it is not set.
std::vector<std::uint32_t> cardinals(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property,
                                     xcb_atom_t type)
{
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}
#endif

// Returns the frame an X window manager will put around window, asked before the window is
// mapped (_NET_REQUEST_FRAME_EXTENTS), so that it first appears at its final size. Null when
// not on X, or when the window manager does not answer that request.
QMargins expectedFrame(QWidget &window)
{
#ifdef CUBEROOT_HAVE_XCB
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    xcb_connection_t *c = x11->connection();
    if (c == nullptr)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto [supported, request, extents] =
        internAtoms<3>(c, {"_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"});
    const std::vector<std::uint32_t> atoms = cardinals(c, root, supported, XCB_ATOM_ATOM);
    if (request == XCB_ATOM_NONE || std::find(atoms.begin(), atoms.end(), request) == atoms.end())
        return {};

    const auto win = static_cast<xcb_window_t>(window.winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = win;
    message.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    // The window manager answers by setting the property; it usually takes a millisecond.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    do {
        const std::vector<std::uint32_t> ltrb = cardinals(c, win, extents, XCB_ATOM_CARDINAL);
        if (ltrb.size() == 4) {
            const qreal ratio = window.devicePixelRatioF();
            return QMargins(qRound(ltrb[0] / ratio), qRound(ltrb[2] / ratio),
                            qRound(ltrb[1] / ratio), qRound(ltrb[3] / ratio));
        }
        QThread::usleep(500);
    } while (std::chrono::steady_clock::now() < deadline);
#else
    Q_UNUSED(window);
#endif
    return {};
}

} // namespace

QPoint placeInside(const QRect &designed, const QRect &available)
{
    const auto clamp = [](int pos, int size, int low, int extent) {
        return std::max(low, std::min(pos, low + extent - size));
    };
    return {clamp(designed.x(), designed.width(), available.x(), available.width()),
            clamp(designed.y(), designed.height(), available.y(), available.height())};
}

TForm::TForm(QWidget *parent) : QWidget(parent) {}

void TForm::formLoaded()
{
    const int ppi = property("pixelsPerInch").toInt();
    if (ppi > 0) {
        const auto toPixels = [ppi](QWidget *w) {
            QFont f = w->font();
            if (f.pointSizeF() > 0) {
                f.setPixelSize(qRound(f.pointSizeF() * ppi / 72.0));
                w->setFont(f);
            }
        };
        toPixels(this);
        for (QWidget *child : findChildren<QWidget *>())
            if (child->testAttribute(Qt::WA_SetFont))
                toPixels(child);
    }

    for (QLabel *label : findChildren<QLabel *>())
        if (label->property("autoSize").toBool())
            label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    if (property("keyPreview").toBool() && keyPreview_ == nullptr)
        keyPreview_ = new KeyPreview(this);

    outerBounds_ = property("outerBounds").toRect();
    if (outerBounds_.isValid()) {
        resize(outerBounds_.size());
        QScreen *screen = QGuiApplication::screenAt(outerBounds_.center());
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        move(screen ? placeInside(outerBounds_, screen->availableGeometry())
                    : outerBounds_.topLeft());
    }
}

bool TForm::event(QEvent *event)
{
    // Shown but not yet mapped: the best moment to learn the frame.
    if (event->type() == QEvent::Show && !fitted_ && fittedFrame_.isNull() &&
        outerBounds_.isValid()) {
        const QMargins frame = expectedFrame(*this);
        if (!frame.isNull())
            fitToFrame(frame);
    }

    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ActivationChange:
    case QEvent::Paint:
        // The frame becomes known some time after mapping; look once the event is done.
        if (!fitted_ && !fitQueued_ && outerBounds_.isValid()) {
            fitQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                fitQueued_ = false;
                checkFrame();
            });
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Once the window manager has framed the window, fits it to the frame unless that was done
// already with the same frame.
void TForm::checkFrame()
{
    if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (margins.isNull())
        return;
    fitted_ = true;
    if (margins != fittedFrame_)
        fitToFrame(margins);
}

// Shrinks the client area so that the framed window has the designed outer size, and places the
// frame inside the screen.
void TForm::fitToFrame(const QMargins &frame)
{
    fittedFrame_ = frame;
    QRect outer = outerBounds_;
    if (QScreen *s = screen())
        outer.moveTopLeft(placeInside(outer, s->availableGeometry()));
    // The client's own rectangle: unlike a frame position, it means the same to Qt whether or not
    // it knows the frame yet.
    setGeometry(
        QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), outer.size().shrunkBy(frame)));
}
