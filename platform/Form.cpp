#include "platform/Form.h"

#include "platform/KeyPreview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <algorithm>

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
        if (!fitted_ && outerBounds_.isValid())
            checkFrame();
        [[fallthrough]];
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

// Once the window manager has framed the window, fits it to the frame, once.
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
    fitToFrame(margins);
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
