#pragma once
// What the window's test suites share, offscreen and in real sessions: the window's controls by
// name, the error box's text and what a box shows, the field's context menu, and key strokes as a
// keyboard sends them.

#include "forms/Application.h"
#include "ui/Unit1.h"

#include <QList>
#include <QMessageBox>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <QTest>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWindow;
class TEdit;

namespace support
{

// A window of the program and the controls of it that the suites drive, for a suite's fixture to
// hold.
class WindowUnderTest
{
  protected:
    // Makes a new window, not shown yet, and finds its controls by their names in Unit1.ui;
    // returns whether every one was found.
    bool makeWindow();

    std::unique_ptr<TForm1> form_;
    TEdit *edit_ = nullptr;
    QLabel *root_ = nullptr;
    QLabel *remainder_ = nullptr;
    QPushButton *go_ = nullptr;
};

// Returns the title the window must carry, as tests/window-title.txt gives it.
QString windowTitle();

// Returns r as "X,Y WxH": as grim's -g takes a region, and as failures tell where a window is.
QString rectText(const QRect &r);

// Returns the error box's text for the field text as the box shows it: the program's words.
QString invalidMessage(const QString &shown);
// Returns the same with the text isolated in FSI ... PDI and the whole led by LRM, as for a text
// with right-to-left characters.
QString isolatedInvalidMessage(const QString &shown);

// What any message box shows in words.
struct BoxShown {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Returns the application-modal message box open now, or null.
QMessageBox *openMessageBox();
// Returns the label that shows box's text, or null.
QLabel *messageLabel(const QMessageBox &box);
// Returns the text, title and icon of box.
BoxShown boxShown(const QMessageBox &box);

// Opens the context menu of edit as the keyboard's menu key does; returns it, or null.
QMenu *openContextMenu(QLineEdit *edit);
// Returns the action of menu named name, mnemonic and key left out, or null.
QAction *menuAction(const QMenu &menu, const QString &name);
// Returns the key that action's text names after its tab, empty where it names none.
QString actionKey(const QAction &action);

// One key press and release as the platform reports it.
struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
using Strokes = QList<Stroke>;

// Returns the stroke of a printable character; capitals come with Shift, as from a keyboard.
Stroke typed(QChar c);
// Returns the strokes that type text, one character each.
Strokes typing(const QString &text);
// Returns Ctrl+letter, which carries its control code as text, as on X11.
Stroke ctrl(Qt::Key letter, Qt::KeyboardModifiers more = Qt::NoModifier);
// Returns the stroke of a key with the modifiers and text given.
Stroke key(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = {});

extern const Stroke kBackspace;
extern const Stroke kTab;
extern const Stroke kBacktab;
extern const Stroke kReturn;
extern const Stroke kEnter;
extern const Stroke kEscape;
extern const Stroke kSpace;
extern const Stroke kHome;
extern const Stroke kDelete;

// Sends the strokes to window, which hands them to its focus widget as a keyboard would.
void send(QWindow *window, const Strokes &strokes);

// Runs the Qt Test suite Suite in the program's application; returns qExec's status.
template <class Suite> int runSuite(int argc, char *argv[])
{
    TApplication app(argc, argv);
    Suite test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace support

Q_DECLARE_METATYPE(support::Stroke)
