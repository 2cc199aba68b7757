/*
 * Takes each modal message box through its stages on timer ticks: noted when first met, polled
 * until ready, perhaps held open after an action, then given to the closing step, or ended by
 * force once patience runs out. The flags and the weak pointer to the box carry the stage from one
 * tick to the next. The last record belongs to the box at hand, so noting has to come before
 * closing.
 */
#include "tests/support/BoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>

#include <utility>

namespace support
{

BoxWatcher::BoxWatcher(int intervalMs, Close close, std::function<bool(const QMessageBox &)> ready,
                       int patienceMs)
    : close_(std::move(close)), ready_(std::move(ready)), patienceMs_(patienceMs)
{
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

void BoxWatcher::poll()
{
    // An action or closing step may run an event loop in which the timer fires again; such a
    // nested tick must not start a second pass.
    if (busy_)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return;
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (box == nullptr) {
        SeenBox s;
        s.className = QString::fromLatin1(modal->metaObject()->className());
        seen_.push_back(s);
        modal->close();
        return;
    }
    if (box != box_) {
        box_ = box;
        closing_ = false;
        holding_ = false;
        waitedFor_.start();
        note(*box);
    }
    if (holding_) {
        if (!until_(box) && heldFor_.elapsed() <= patienceMs_)
            return;
        holding_ = false;
        until_ = nullptr;
        closeBox(*box);
    } else if (!closing_ && (!ready_ || ready_(*box))) {
        closing_ = true;
        if (whileOpen_) {
            busy_ = true;
            // Emptied before the call, so the action runs for one box only and may itself set the
            // next.
            std::exchange(whileOpen_, nullptr)(box);
            busy_ = false;
            if (box_.isNull())
                return;
        }
        if (until_) {
            holding_ = true;
            heldFor_.start();
            return;
        }
        closeBox(*box);
    } else if (waitedFor_.elapsed() > patienceMs_) {
        seen_.back().forced = true;
        box->done(QMessageBox::Cancel);
    }
}

void BoxWatcher::note(QMessageBox &box)
{
    SeenBox s;
    static_cast<BoxShown &>(s) = boxShown(box);
    s.className = QString::fromLatin1(box.metaObject()->className());
    s.format = box.textFormat();
    for (QAbstractButton *b : box.buttons())
        s.buttons << box.standardButton(b);
    s.iconImage = box.iconPixmap().cacheKey();
    if (QAbstractButton *ok = box.button(QMessageBox::Ok))
        s.okImage = ok->icon().pixmap(ok->iconSize(), box.devicePixelRatio()).cacheKey();
    seen_.push_back(s);
    // An index stays right when a later push_back moves the records; a reference would dangle.
    const std::size_t index = seen_.size() - 1;
    QObject::connect(
        &box, &QMessageBox::buttonClicked, &box,
        [this, &box, index](QAbstractButton *b) { seen_[index].clicked = box.standardButton(b); });
}

void BoxWatcher::closeBox(QMessageBox &box)
{
    SeenBox &s = seen_.back();
    if (const QLabel *label = messageLabel(box)) {
        s.labelFont = label->font();
        s.fixedPitch = QFontInfo(s.labelFont).fixedPitch();
        s.labelName = label->accessibleName();
        s.labelFocus = label->focusPolicy();
    }
    // Restarted so that the closing step gets a full patience span, however long the box took to
    // become ready.
    waitedFor_.start();
    busy_ = true;
    close_(box, s);
    busy_ = false;
}

} // namespace support
