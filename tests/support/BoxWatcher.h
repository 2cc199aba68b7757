#pragma once
// The watcher that every window suite closes the error box with: it notes what each box shows
// and closes it by the step its suite gives, so that no test hangs on a box.

#include "tests/support/WindowSupport.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace support
{

// What a modal window showed, and how it went. A closing step notes what it looks at further.
struct SeenBox : BoxShown {
    QString className;
    Qt::TextFormat format = Qt::AutoText;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
    // Whether the watcher closed the box itself, the closing step having failed to.
    bool forced = false;
    // The box's text label: its font, whether that is of fixed pitch, its accessible name and its
    // focus policy, as they are once the whileOpen action has run.
    QFont labelFont;
    bool fixedPitch = false;
    QString labelName;
    Qt::FocusPolicy labelFocus = Qt::StrongFocus;
    // The images the box and its OK button draw; equal keys are the same images.
    qint64 iconImage = 0;
    qint64 okImage = 0;
    // Noted by closing steps: whether the text label is focusable as a screen reader sees it,
    // whether a drag across it selects its text, what it drew and what it drew for a reference
    // text; whether the open box lay on its screen with its text whole in its label.
    bool labelFocusable = true;
    bool labelSelectedByDrag = false;
    QImage label;
    QImage reference;
    bool textWhole = false;
};

// While it lives, polls every intervalMs for an application-modal window. A modal window that is
// no message box is noted by its class and closed. A message box is noted; once ready (at once
// unless a condition is given) the whileOpen action runs if one is set, the box is held open
// until the action's condition holds (patienceMs at most), and then close, the closing step, is
// run on it. A box still open patienceMs after it was first seen and not ready, or after the
// closing step, is closed from here and marked forced.
class BoxWatcher
{
  public:
    // Closes box, or has it closed, noting in seen what it looks at.
    using Close = std::function<void(QMessageBox &box, SeenBox &seen)>;

    BoxWatcher(int intervalMs, Close close, std::function<bool(const QMessageBox &)> ready = {},
               int patienceMs = 10000);

    // Sets what to do while the next box is open, before it is closed; it may wait for events.
    // With a condition, the box then stays open until it holds, checked from the box's own event
    // loop: an event that the action brings about may reach the program only once it is over.
    void whileOpen(std::function<void(QMessageBox *)> action,
                   std::function<bool(QMessageBox *)> until = nullptr)
    {
        whileOpen_ = std::move(action);
        until_ = std::move(until);
    }

    // Returns the boxes seen so far, in order.
    const std::vector<SeenBox> &seen() const { return seen_; }
    // Returns whether a box is open now.
    bool boxOpen() const { return !box_.isNull(); }
    // Returns whether count boxes have been seen and all of them are closed: what a case waits for.
    bool closed(std::size_t count) const { return seen_.size() == count && !boxOpen(); }

  private:
    void poll();
    void note(QMessageBox &box);
    void closeBox(QMessageBox &box);

    Close close_;
    std::function<bool(const QMessageBox &)> ready_;
    int patienceMs_;
    std::function<void(QMessageBox *)> whileOpen_;
    std::function<bool(QMessageBox *)> until_;
    QTimer timer_;
    QPointer<QMessageBox> box_;
    bool closing_ = false;
    bool holding_ = false;
    bool busy_ = false;
    QElapsedTimer heldFor_;
    QElapsedTimer waitedFor_;
    std::vector<SeenBox> seen_;
};

} // namespace support
