#include "forms/KeyPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

namespace
{

char latin1(QChar c)
{
    return c.unicode() <= 0xff ? static_cast<char>(c.unicode()) : '?';
}

// Sends event to receiver while the filter lets its own deliveries pass.
void deliver(bool &delivering, QObject *receiver, QEvent *event)
{
    delivering = true;
    QCoreApplication::sendEvent(receiver, event);
    delivering = false;
}

} // namespace

std::optional<char> typedCharacter(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    const int key = event.key();

    switch (key) {
    case Qt::Key_Backspace:
        return ctrl ? '\x7f' : '\b';
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return (ctrl || alt) ? std::nullopt : std::optional<char>('\t');
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? '\n' : '\r';
    case Qt::Key_Escape:
        return '\x1b';
    default:
        break;
    }
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return static_cast<char>(key - Qt::Key_A + 1);
        if (key >= Qt::Key_BracketLeft && key <= Qt::Key_BracketRight) // [ \ ]
            return static_cast<char>(key - Qt::Key_BracketLeft + 27);
        return std::nullopt;
    }
    const QString text = event.text();
    if (text.isEmpty() || text.front().unicode() < 0x20 || text.front().unicode() == 0x7f)
        return std::nullopt;
    return latin1(text.front());
}

KeyPreview::KeyPreview(QWidget *window) : QObject(window), window_(window)
{
    // Watching the application, not one widget, lets the window see keys before its controls.
    QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

// A key event goes first to the window's focus widget (or the window itself when none has the
// focus) and then, if ignored, to its parents; only that first delivery is a typed character.
bool KeyPreview::isFirstReceiver(QObject *watched) const
{
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != window_)
        return false;
    QWidget *focus = window_->focusWidget();
    if (focus == nullptr)
        focus = window_;
    return watched == focus;
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (delivering_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return isFirstReceiver(watched) && filterKey(watched, static_cast<QKeyEvent *>(event));
    case QEvent::InputMethod:
        return isFirstReceiver(watched) &&
               filterInputMethod(watched, static_cast<QInputMethodEvent *>(event));
    default:
        return false;
    }
}

bool KeyPreview::filterKey(QObject *receiver, QKeyEvent *event)
{
    const std::optional<char> typed = typedCharacter(*event);
    if (!typed)
        return false;
    char key = *typed;
    emit keyPress(window_, key);
    if (key == *typed)
        return false;

    // Navigation and button presses are key actions, not characters: they happen regardless.
    const int code = event->key();
    const bool onButton = qobject_cast<QAbstractButton *>(receiver) != nullptr;
    if (code == Qt::Key_Tab || code == Qt::Key_Backtab ||
        (onButton && (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Space)))
        return false;

    if (key != '\0') {
        QKeyEvent changed(event->type(), code, event->modifiers() & ~Qt::ControlModifier,
                          QString(QChar::fromLatin1(key)), event->isAutoRepeat(),
                          static_cast<quint16>(event->count()));
        deliver(delivering_, receiver, &changed);
    }
    return true;
}

bool KeyPreview::filterInputMethod(QObject *receiver, QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty())
        return false;

    // Each character is judged against the text left by the ones before it, as when typed.
    for (QChar c : commit) {
        char key = latin1(c);
        const char typed = key;
        emit keyPress(window_, key);
        if (key == '\0')
            continue;
        QInputMethodEvent one;
        one.setCommitString(key == typed ? QString(c) : QString(QChar::fromLatin1(key)));
        deliver(delivering_, receiver, &one);
    }
    if (!event->preeditString().isEmpty()) {
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        deliver(delivering_, receiver, &preedit);
    }
    return true;
}
