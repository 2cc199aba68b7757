/*
 * Gives the suites one way to reach the window's controls, word the expected messages, look at
 * open boxes and menus, and send keys. Strokes are built as plain values of key, modifiers and
 * text, then sent to a window in order. Lookups go by object name or by the active modal or popup
 * widget, and yield null when nothing fits.
 */
#include "tests/support/WindowSupport.h"

#include "forms/Controls.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

namespace support
{

bool WindowUnderTest::makeWindow()
{
    // The form owns the controls, so pointers from an earlier window die with it; all four are
    // looked up again here.
    form_ = std::make_unique<TForm1>();
    edit_ = form_->findChild<TEdit *>(QStringLiteral("numberEdit"));
    root_ = form_->findChild<QLabel *>(QStringLiteral("rootlabel"));
    remainder_ = form_->findChild<QLabel *>(QStringLiteral("remainderlabel"));
    go_ = form_->findChild<QPushButton *>(QStringLiteral("GoBtn"));
    return edit_ && root_ && remainder_ && go_;
}

QString windowTitle()
{
    return QStringLiteral(WINDOW_TITLE);
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString invalidMessage(const QString &shown)
{
    return QLatin1Char('\'') + shown + QStringLiteral("' is not a valid integer value.");
}

QString isolatedInvalidMessage(const QString &shown)
{
    // The quotes stay outside the isolate, so right-to-left text between them cannot reorder them
    // or the sentence.
    return QStringLiteral("\u200e'\u2068") + shown +
           QStringLiteral("\u2069' is not a valid integer value.");
}

QMessageBox *openMessageBox()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

QLabel *messageLabel(const QMessageBox &box)
{
    // This is the object name Qt itself gives the label inside a QMessageBox.
    return box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
}

BoxShown boxShown(const QMessageBox &box)
{
    return {box.text(), box.windowTitle(), box.icon()};
}

QMenu *openContextMenu(QLineEdit *edit)
{
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers before it returns, so the popup can be looked up at once.
    QCoreApplication::sendEvent(edit, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QAction *menuAction(const QMenu &menu, const QString &name)
{
    // An action text such as "&Undo\tCtrl+Z" is compared as "Undo".
    for (QAction *a : menu.actions())
        if (a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == name)
            return a;
    return nullptr;
}

QString actionKey(const QAction &action)
{
    return action.text().section(QLatin1Char('\t'), 1);
}

Stroke typed(QChar c)
{
    // Beyond ASCII, Qt's codes for Latin-1 letters are those of the capitals: U+00E9 gives 0xC9,
    // which is Qt::Key_Eacute.
    const Qt::Key code =
        c.unicode() < 0x80 ? QTest::asciiToKey(c.toLatin1()) : Qt::Key(c.toUpper().unicode());
    return {code, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)};
}

Strokes typing(const QString &text)
{
    Strokes strokes;
    for (const QChar c : text)
        strokes << typed(c);
    return strokes;
}

Stroke ctrl(Qt::Key letter, Qt::KeyboardModifiers more)
{
    // Holds for Key_A to Key_Z only: Ctrl+C gives 0x43 - 0x41 + 1 = 3, the control code ETX.
    return {letter, Qt::ControlModifier | more, QString(QChar(letter - Qt::Key_A + 1))};
}

Stroke key(Qt::Key code, Qt::KeyboardModifiers modifiers, QString text)
{
    return {code, modifiers, text};
}

// These are built at program start, in no fixed order relative to other source files, so static
// initialisers elsewhere must not use them.
const Stroke kBackspace = key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
const Stroke kTab = key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
// Qt reports Shift+Tab as a key of its own, not as Key_Tab with Shift.
const Stroke kBacktab = key(Qt::Key_Backtab, Qt::ShiftModifier);
const Stroke kReturn = key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
const Stroke kEnter = key(Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
const Stroke kEscape = key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
const Stroke kSpace = key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
const Stroke kHome = key(Qt::Key_Home);
const Stroke kDelete = key(Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));

void send(QWindow *window, const Strokes &strokes)
{
    for (const Stroke &s : strokes)
        QTest::sendKeyEvent(QTest::Click, window, s.key, s.text, s.modifiers);
}

} // namespace support
