// The form toolkit in windows on a platform: the key preview sees each typed character once, in
// its own window only, and its handler replaces or discards it.
#include "forms/Application.h"
#include "forms/KeyPreview.h"
#include "tests/support/WindowSupport.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <string>

class FormsPlatformTest : public QObject
{
    Q_OBJECT

  private slots:
    void handlerReplacesOrDiscards();
    void seesEachKeyOnceAndOnlyItsWindow();
};

namespace
{

// A window with a field and a button whose preview swaps 'a' for 'b', drops 'x' and notes every
// character it is shown.
struct PreviewedWindow {
    // Must stay the first member: the initializers below pass its address as parent. It also owns
    // those children, so the raw pointers are never deleted here.
    QWidget window;
    // Created before the button, so it comes first in the tab order and takes the focus when the
    // window is activated.
    QLineEdit *edit = new QLineEdit(&window);
    QPushButton *button = new QPushButton(QStringLiteral("button"), &window);
    KeyPreview *preview = new KeyPreview(&window);
    std::string seen;
    QObject *sender = nullptr;

    PreviewedWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(button);
        // The connection must be direct: the handler answers by writing to the emitter's char
        // through the reference, which works only if it runs inside the emit.
        QObject::connect(
            preview, &KeyPreview::keyPress, &window,
            [this](QObject *from, char &key) {
                sender = from;
                // Noted before the swap, so seen holds what was typed: "axc" here, while the field
                // ends up with "bc".
                seen += key;
                if (key == 'a')
                    key = 'b';
                else if (key == 'x')
                    key = '\0';
            },
            Qt::DirectConnection);
    }
};

// Returns false if the window doesn't become active before Qt's default timeout, so callers wrap
// it in QVERIFY. Without an active window there is no focus widget for the keys to reach.
bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

// Sends the same text first as key presses, then as one input method commit; both ways must turn
// "axc" into "bc".
void FormsPlatformTest::handlerReplacesOrDiscards()
{
    PreviewedWindow w;
    QVERIFY(showActive(w.window));
    QCOMPARE(QApplication::focusWidget(), w.edit);

    support::send(w.window.windowHandle(), support::typing(QStringLiteral("axc")));
    QCOMPARE(w.edit->text(), QStringLiteral("bc"));
    QCOMPARE(w.seen, std::string("axc"));
    // The handler is told the previewed window, not the field that had the focus.
    QCOMPARE(w.sender, &w.window);

    // A character the handler leaves alone arrives as it was, modifiers included.
    QTest::sendKeyEvent(QTest::Click, w.window.windowHandle(), Qt::Key_A, QStringLiteral("\x01"),
                        Qt::ControlModifier);
    // The selection shows that Ctrl+A still worked as a shortcut after passing through the
    // preview.
    QCOMPARE(w.edit->selectedText(), QStringLiteral("bc"));

    w.edit->clear();
    w.seen.clear();
    // A commit brings all three characters in a single event, so each has to be replaced or
    // dropped within the string.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("axc"));
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
    QCOMPARE(w.edit->text(), QStringLiteral("bc"));
    QCOMPARE(w.seen, std::string("axc"));
}

void FormsPlatformTest::seesEachKeyOnceAndOnlyItsWindow()
{
    PreviewedWindow w;
    QVERIFY(showActive(w.window));

    // A button ignores 'q', so the key travels on to the window: still one typed character.
    w.button->setFocus();
    support::send(w.window.windowHandle(), support::typing(QStringLiteral("q")));
    QCOMPARE(w.seen, std::string("q"));

    // Has no preview of its own, while the first window and its preview stay alive; typing here
    // must not reach that handler.
    QWidget other;
    auto *otherEdit = new QLineEdit(&other);
    (new QVBoxLayout(&other))->addWidget(otherEdit);
    QVERIFY(showActive(other));
    QCOMPARE(QApplication::focusWidget(), otherEdit);

    support::send(other.windowHandle(), support::typing(QStringLiteral("ax")));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("x"));
    QCoreApplication::sendEvent(otherEdit, &commit);
    // Typed "ax" plus the committed "x", all unchanged; the first window's handler would have left
    // only "b".
    QCOMPARE(otherEdit->text(), QStringLiteral("axx"));
    QCOMPARE(w.seen, std::string("q"));
}

int main(int argc, char *argv[])
{
    return support::runSuite<FormsPlatformTest>(argc, argv);
}

#include "FormsPlatformTest.moc"
