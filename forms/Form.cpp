#include "forms/Form.h"

#include "forms/KeyPreview.h"
#include "integration/FocusShown.h"
#include "integration/FrameProbe.h"
#include "integration/FrameWatch.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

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
    // Enter and Space press GO only while it has the focus: it shows however it came there.
    showFocusAlways(*this);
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
        if (!frameSettled_ && outerBounds_.isValid()) {
            watchFrame();
            checkFrame();
            guessFrame();
        }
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

void TForm::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // Where the toolkit draws the frame (Wayland with client-side decorations), it is known once
    // the platform has the window and before the compositor is told its size: fitting now, the
    // compositor never sees another size, which it might hand back later (Mutter does, when it
    // activates the window).
    if (visible && !frameSettled_ && outerBounds_.isValid())
        checkFrame();
}

// Once the window manager has framed the window, fits it to the frame, once; stops looking when
// no frame will be reported, leaving the client area at the outer size.
void TForm::checkFrame()
{
    if (!isVisible() || windowHandle() == nullptr ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // The frame as the platform has it now: frameGeometry() keeps what it was told when the window
    // last moved or changed size, which may come before the frame (Qt 6.11 on Wayland).
    const FrameNow now = frameNow(*this);
    if (!now.frame.isNull()) {
        frameSettled_ = true;
        fitToFrame(now.frame);
    } else if (windowHandle() != nullptr && windowHandle()->isExposed() &&
               !now.mayBeReportedLater) {
        frameSettled_ = true;
        // None was given this time: the window stands at the outer size, and none is guessed next.
        rememberFrame(*this, {});
        if (!guessedFrame_.isNull())
            placeInFrame({});
    }
}

// Before the window is first mapped, with no frame known yet: fits it to the frame that the window
// manager gave it last time, so that it is mapped at its final size where the manager reports the
// frame only after mapping. The report, when it comes, is fitted all the same.
void TForm::guessFrame()
{
    if (frameSettled_ || !isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    guessedFrame_ = rememberedFrame(*this);
    if (!guessedFrame_.isNull())
        placeInFrame(guessedFrame_);
}

// Fits the window to the frame that an X window manager reports for it as soon as the report
// comes, once; an empty one is left to checkFrame(), which ends the search once it is exposed.
// A search ended without a frame still takes one reported later: a window manager may start only
// after the window is shown (KWin 6 starts its X server for the first X program).
void TForm::watchFrame()
{
    if (frameWatched_)
        return;
    frameWatched_ = true;
    watchReportedFrame(*this, [this](const QMargins &frame) {
        if (frameFitted_) {
            // Fitted already, from the property read before Qt had this report: Qt takes the
            // frame in only as it handles the report, and the widget's frame only after that.
            QTimer::singleShot(0, this, [this] { refreshWidgetFrame(*this); });
            return true;
        }
        if (frame.isNull() || !isVisible() ||
            (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return false;
        frameSettled_ = true;
        fitToFrame(frame);
        return true;
    });
}

// Shrinks the client area so that the framed window has the designed outer size, and places the
// frame inside the screen; the frame is remembered for the next start.
void TForm::fitToFrame(const QMargins &frame)
{
    frameFitted_ = true;
    placeInFrame(frame);
    rememberFrame(*this, frame);
    // Once Qt has handled the report, which may have changed neither place nor size.
    QTimer::singleShot(0, this, [this] { refreshWidgetFrame(*this); });
}

// Places the window so that, in frame, it has the designed outer bounds, inside the screen.
void TForm::placeInFrame(const QMargins &frame)
{
    const QRect outer = placedOuterBounds();
    // The client's own rectangle: unlike a frame position, it means the same to Qt whether or not
    // it knows the frame yet.
    setGeometry(
        QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), outer.size().shrunkBy(frame)));
}
