/*
 * Clicks on Return or Enter without modifiers, ignoring the flag that keypad Enter carries;
 * QPushButton gets the rest.
 */
#include "platform/Controls.h"

#include <QKeyEvent>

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
