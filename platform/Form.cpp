#include "platform/Form.h"

#include "platform/KeyPreview.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#if defined(CUBEROOT_HAVE_XCB) && !QT_CONFIG(xcb)
#undef CUBEROOT_HAVE_XCB
#endif
#ifdef CUBEROOT_HAVE_XCB
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace
{

// Returns whether a modal window keeps input from window: one modal to the whole application,
// or one modal to window.
bool blockedByModal(const QWidget *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == window)
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget *w = modal->parentWidget(); w != nullptr; w = w->parentWidget())
        if (w->window() == window)
            return true;
    return false;
}

#ifdef CUBEROOT_HAVE_XCB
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

// Returns whether an X window manager may still report the frame of window: it has announced
// _NET_FRAME_EXTENTS and has not yet set it to zero extents. One that does not announce it frames
// by reparenting, which comes before mapping, or does not frame at all.
bool x11FrameMayBeReported(const QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr || window.windowHandle() == nullptr)
        return false;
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
            return false;
        atoms[i] = reply->atom;
    }
    const auto [supported, extents] = atoms;

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto announced = property(c, root, supported, XCB_ATOM_ATOM);
    if (!announced)
        return false;
    const auto *begin = static_cast<const xcb_atom_t *>(xcb_get_property_value(announced.get()));
    const auto *end = begin + xcb_get_property_value_length(announced.get()) / 4;
    if (std::find(begin, end, extents) == end)
        return false;

    const auto set =
        property(c, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL);
    if (!set)
        return true;
    const auto *ltrb = static_cast<const std::uint32_t *>(xcb_get_property_value(set.get()));
    return std::any_of(ltrb, ltrb + xcb_get_property_value_length(set.get()) / 4,
                       [](std::uint32_t v) { return v != 0; });
}
#endif

// Exposes a form as a window (a frame to AT-SPI) named by its title, as a main window is, so
// that screen readers read its title and announce it as a window; a plain top-level widget is
// only a filler. Its children stay as they are.
QAccessibleInterface *formAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TForm") && object != nullptr && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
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

TForm::TForm(QWidget *parent) : QWidget(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(formAccessible), true);
    (void)factoryInstalled;
}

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
        const QRect outer = placedOuterBounds();
        resize(outer.size());
        move(outer.topLeft());
    }
}

// Returns the stored outer bounds moved inside the available area of the screen they lie on, or
// of the primary screen when they lie on none.
QRect TForm::placedOuterBounds() const
{
    QRect outer = outerBounds_;
    QScreen *screen = QGuiApplication::screenAt(outer.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
        outer.moveTopLeft(placeInside(outer, screen->availableGeometry()));
    return outer;
}

bool TForm::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Where the frame follows from the window's style, as on Windows, it is known before the
        // window is mapped: fitting now, the window first appears at its final size.
        if (!frameSettled_ && outerBounds_.isValid())
            checkFrame();
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ActivationChange:
    case QEvent::Paint:
        // The frame becomes known some time after mapping; look once the event is done.
        if (!frameSettled_ && !checkQueued_ && outerBounds_.isValid()) {
            checkQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                checkQueued_ = false;
                checkFrame();
            });
        }
        break;
    case QEvent::Close:
        // Qt refuses a blocked window's close requests from the system itself, except where its
        // platform passes them on as a call to close(): Qt 6.4's Wayland platform does (6.8's
        // does not).
        if (blockedByModal(this)) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Once the window manager has framed the window, fits it to the frame, once; stops looking when
// no frame will be reported, leaving the client area at the outer size.
void TForm::checkFrame()
{
    if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (!margins.isNull()) {
        frameSettled_ = true;
        fitToFrame(margins);
    } else if (windowHandle() != nullptr && windowHandle()->isExposed() && !frameMayBeReported()) {
        frameSettled_ = true;
    }
}

// Returns whether the frame of the exposed window may still become known. Where the toolkit draws
// the frame (Wayland with client-side decorations) or the system does (Windows), it is known by
// the time the window is exposed; a Wayland compositor that draws it never tells the client. On X
// it depends on the window manager.
bool TForm::frameMayBeReported() const
{
#ifdef CUBEROOT_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return x11FrameMayBeReported(*this);
#endif
    return false;
}

// Shrinks the client area so that the framed window has the designed outer size, and places the
// frame inside the screen.
void TForm::fitToFrame(const QMargins &frame)
{
    const QRect outer = placedOuterBounds();
    // The client's own rectangle: unlike a frame position, it means the same to Qt whether or not
    // it knows the frame yet.
    setGeometry(
        QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), outer.size().shrunkBy(frame)));
}
