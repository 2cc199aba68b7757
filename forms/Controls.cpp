#include "forms/Controls.h"

#include "forms/Form.h"
#include "forms/KeyPreview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <bit>
#include <optional>
#include <utility>

void TButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

namespace
{

// Returns the plainest of key's bindings held with a modifier that types no character, and so
// passes a key preview untouched: the one with the fewest modifiers, the first of those in Qt's
// order; an empty sequence when there is none. Qt 6.8 lists Ctrl+Shift+Ins before Shift+Ins for
// Paste. A key of its own, such as the Undo key of some keyboards that Qt 6.11 binds, would only
// name the action again.
QKeySequence untypedBinding(QKeySequence::StandardKey key)
{
    QKeySequence plainest;
    int fewest = 0;
    for (const QKeySequence &binding : QKeySequence::keyBindings(key)) {
        if (binding.count() != 1)
            continue;
        const QKeyCombination combination = binding[0];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (modifiers == Qt::NoModifier)
            continue;
        const QKeyEvent press(QEvent::KeyPress, combination.key(), modifiers);
        const int count = std::popcount(uint(modifiers.toInt()));
        if (!typedCharacter(press) && (plainest.isEmpty() || count < fewest)) {
            plainest = binding;
            fewest = count;
        }
    }
    return plainest;
}

} // namespace

TEdit::TEdit(QWidget *parent) : QLineEdit(parent)
{
    flash_.setSingleShot(true);
    flash_.setInterval(200);
    connect(&flash_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

bool TEdit::fits(const QString &inserted, bool replacesSelection) const
{
    const qsizetype kept = text().size() - (replacesSelection ? selectedText().size() : 0);
    return kept + inserted.size() <= maxLength();
}

void TEdit::refuse()
{
    QApplication::beep();
    flash_.start();
    update();
    emit insertRefused();
}

void TEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!flash_.isActive())
        return;
    QPainter painter(this);
    QColor highlight = palette().color(QPalette::Highlight);
    highlight.setAlpha(128);
    painter.fillRect(rect(), highlight);
}

void TEdit::pasteWhole()
{
    if (isReadOnly())
        return;
    if (fits(QGuiApplication::clipboard()->text()))
        paste();
    else
        refuse();
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        pasteWhole();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The line edit inserts the selection at the cursor, the field's own selection dropped,
    // wherever the button is released: one pressed over the field pastes there when released
    // outside too.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection() &&
        !fits(QGuiApplication::clipboard()->text(QClipboard::Selection), false)) {
        refuse();
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TEdit::dropEvent(QDropEvent *event)
{
    // A drop inserts at the drop point; a move within the field takes its text away again.
    const QMimeData *data = event->mimeData();
    const bool moveWithin = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (data != nullptr && data->hasText() && !isReadOnly() && !moveWithin &&
        !fits(data->text(), false)) {
        event->ignore();
        refuse();
        return;
    }
    QLineEdit::dropEvent(event);
}

void TEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (menu == nullptr)
        return;
    const auto *form = qobject_cast<const TForm *>(window());
    const bool filtered = form != nullptr && form->keyPreview() != nullptr;
    const std::pair<QString, QKeySequence::StandardKey> keyed[] = {
        {QLineEdit::tr("&Undo"), QKeySequence::Undo},
        {QLineEdit::tr("&Redo"), QKeySequence::Redo},
        {QLineEdit::tr("Cu&t"), QKeySequence::Cut},
        {QLineEdit::tr("&Copy"), QKeySequence::Copy},
        {QLineEdit::tr("&Paste"), QKeySequence::Paste},
        {QLineEdit::tr("Select All"), QKeySequence::SelectAll},
    };
    for (QAction *action : menu->actions()) {
        const QString label = action->text().section(QLatin1Char('\t'), 0, 0);
        if (label == QLineEdit::tr("&Paste") ||
            action->objectName() == QLatin1String("edit-paste")) {
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this, &TEdit::pasteWhole);
        }
        // The menu shows a key only where the style shows keys in context menus at all.
        if (!filtered || !action->text().contains(QLatin1Char('\t')))
            continue;
        for (const auto &[name, key] : keyed) {
            if (label != name)
                continue;
            const QKeySequence shown = untypedBinding(key);
            action->setText(shown.isEmpty() ? label
                                            : label + QLatin1Char('\t') +
                                                  shown.toString(QKeySequence::NativeText));
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
