#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "tests/session/SessionSuite.h"
#include "ui/Unit1.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

using session::kWaitMs;
using session::run;

// Real input through the X server, as from a keyboard and mouse.
bool xdotool(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args);
}

// One step of input: "type TEXT" types TEXT verbatim, "key K1 K2..." presses the named keys.
bool input(const QString &step)
{
    // Only the first blank separates, so a text may hold blanks itself; a step must have one. "key
    // shift+Home ctrl+x End" becomes the command key with three key names.
    const qsizetype blank = step.indexOf(QLatin1Char(' '));
    const QString command = step.left(blank);
    const QString rest = step.mid(blank + 1);
    // The -- ends xdotool's options, without which the text of a step such as "type -" could be
    // read as one.
    const QStringList delay{QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--")};
    if (command == QLatin1String("type"))
        return xdotool(QStringList{command} + delay + QStringList{rest});
    if (command == QLatin1String("key"))
        return xdotool(QStringList{command} + delay + rest.split(QLatin1Char(' ')));
    qWarning("unknown input step '%s'", qPrintable(step));
    return false;
}

// Moves the pointer onto w, at point at of w, then runs the xdotool commands that follow. The
// point is taken relative to the window as the server has it, wherever Qt believes the window is.
bool pointerAt(QWidget *w, QPoint at, const QStringList &then)
{
    QWidget *window = w->window();
    const QPoint pos = w->mapTo(window, at);
    return xdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"),
                               QString::number(window->winId()), QString::number(pos.x()),
                               QString::number(pos.y())} +
                   then);
}

// Moves the pointer onto w, at point at of w or else its middle, and clicks button.
bool click(QWidget *w, int button, QPoint at = {-1, -1})
{
    return pointerAt(w, at.x() < 0 ? w->rect().center() : at,
                     {QStringLiteral("click"), QString::number(button)});
}

// Pastes the primary selection into edit with the middle button as how says: "middle" clicks the
// field's middle; "shift+middle" clicks with Shift held between the field's second and third
// characters, which moves the selection's end there; "middle out" presses over the field and
// releases below it.
bool middlePaste(QLineEdit *edit, const QString &how)
{
    const int y = edit->height() / 2;
    if (how == QLatin1String("shift+middle")) {
        int x = 0;
        while (x < edit->width() && edit->cursorPositionAt({x, y}) < 2)
            ++x;
        return pointerAt(edit, {x, y},
                         {QStringLiteral("keydown"), QStringLiteral("Shift_L"),
                          QStringLiteral("click"), QStringLiteral("2"), QStringLiteral("keyup"),
                          QStringLiteral("Shift_L")});
    }
    if (how == QLatin1String("middle out"))
        return pointerAt(edit, edit->rect().center(),
                         {QStringLiteral("mousedown"), QStringLiteral("2")}) &&
               pointerAt(edit, edit->rect().center() + QPoint(0, 3 * edit->height()),
                         {QStringLiteral("mouseup"), QStringLiteral("2")});
    return click(edit, 2);
}

// Counts the WM_DELETE_WINDOW requests that reach window from the window manager.
class DeleteRequests : public QAbstractNativeEventFilter
{
  public:
    xcb_window_t window = XCB_WINDOW_NONE;
    // A running total: setting another window does not reset it.
    int seen = 0;

    // Returns whether the atoms the requests carry are known.
    bool init()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11 != nullptr ? x11->connection() : nullptr;
        if (c == nullptr)
            return false;
        protocols_ = atom(c, "WM_PROTOCOLS");
        delete_ = atom(c, "WM_DELETE_WINDOW");
        return protocols_ != XCB_ATOM_NONE && delete_ != XCB_ATOM_NONE;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks an event made by another client's send request, as the window
        // manager's are: a client message, 33, arrives as 161, and the mask brings it back to 33.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *m = static_cast<const xcb_client_message_event_t *>(message);
        // WM_PROTOCOLS messages carry more than one kind of request; the first data word says
        // which.
        if (m->window == window && m->type == protocols_ && m->data.data32[0] == delete_)
            ++seen;
        // False lets Qt handle the event as well, so the window still gets its close request.
        return false;
    }

  private:
    static xcb_atom_t atom(xcb_connection_t *c, const char *name)
    {
        // The 1 asks for an existing atom only: a name the server does not know gives
        // XCB_ATOM_NONE and is not created.
        const auto cookie =
            xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        // The reply belongs to the caller; free also takes the null of a failed request.
        std::free(reply);
        return a;
    }

    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t delete_ = XCB_ATOM_NONE;
};

// Makes another program, xclip, own the selection with text, as after a copy elsewhere.
bool ownSelection(QClipboard::Mode mode, const QString &text)
{
    const QString selection =
        mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard");
    if (!run(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection}, text.toUtf8()))
        return false;
    // xclip's success does not mean Qt has heard of the new owner, so this waits until Qt itself
    // reads the text back.
    return QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text(mode) == text; },
                           kWaitMs);
}

} // namespace

class X11WindowTest : public session::SessionSuite
{
    Q_OBJECT

  public:
    X11WindowTest();
    ~X11WindowTest() override;

  protected:
    // The member hides the free function of the same name; without the :: this would call itself
    // without end.
    bool input(const QString &step) override { return ::input(step); }
    bool pressGo() override { return click(go_, 1); }
    bool requestClose() override;
    int closeRequestsSeen() const override { return closeRequests_.seen; }
    bool ownClipboard(const QString &text) override
    {
        return ownSelection(QClipboard::Clipboard, text);
    }

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysThatAreNoCharacters_data();
    void keysThatAreNoCharacters();
    void paste_data();
    void paste();
    void usableAfterErrorBox();

  private:
    DeleteRequests closeRequests_;
};

X11WindowTest::X11WindowTest()
{
    QCoreApplication::instance()->installNativeEventFilter(&closeRequests_);
}

X11WindowTest::~X11WindowTest()
{
    // Must happen while the filter still exists: the member is destroyed right after this body.
    QCoreApplication::instance()->removeNativeEventFilter(&closeRequests_);
}

void X11WindowTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(TApplication::instance() != nullptr);
    QCOMPARE(TApplication::instance()->title(), QStringLiteral("x11_window_tests"));
    QVERIFY(closeRequests_.init());
}

void X11WindowTest::init()
{
    setUpWindow();
    if (QTest::currentTestFailed())
        return;
    closeRequests_.window = static_cast<xcb_window_t>(form_->winId());
    // The window may be fitted to its frame only after mapping: clicks wait until it is in place.
    const QRect designed(1280, 112, 310, 230);
    const QRect placed(placeInside(designed, form_->screen()->availableGeometry()),
                       designed.size());
    // The platform's frame: QWidget::frameGeometry() keeps the one Qt knew when the window last
    // moved or changed size, and a window mapped fitted to its frame may do neither.
    WAIT_COMPARE(form_->windowHandle()->frameGeometry(), placed);
}

void X11WindowTest::cleanup()
{
    tearDownWindow();
}

// The window manager's way to close: _NET_CLOSE_WINDOW, which it passes on as WM_DELETE_WINDOW.
bool X11WindowTest::requestClose()
{
    return run(QStringLiteral("wmctrl"),
               {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(form_->winId())});
}

void X11WindowTest::keysThatAreNoCharacters_data()
{
    // After typing 123 into the field: the keys, then a typed 4 that shows they were handled.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("field");

    const auto row = [](const char *name, const char *keys, const char *field) {
        QTest::newRow(name) << QString::fromUtf8(keys) << QString::fromUtf8(field);
    };
    // The clipboard holds 77, so a paste would end in 123774.
    row("Ctrl+V pastes nothing", "ctrl+v", "1234");
    row("Ctrl+A selects nothing", "ctrl+a", "1234");
    row("Ctrl+Z undoes nothing", "ctrl+z", "1234");
    // Shift+Home selects 123 for Ctrl+X to act on; End then drops the selection, or the 4 would
    // replace it.
    row("Ctrl+X cuts nothing", "shift+Home ctrl+x End", "1234");
    row("Ctrl+C copies nothing", "shift+Home ctrl+c End", "1234");
    row("Ctrl+Backspace deletes nothing", "ctrl+BackSpace", "1234");
    row("Escape and Enter", "Escape Return KP_Enter", "1234");
    row("Delete", "Home Delete End", "234");
    row("Left", "Left", "1243");
    row("Home", "Home", "4123");
}

void X11WindowTest::keysThatAreNoCharacters()
{
    QFETCH(QString, keys);
    QFETCH(QString, field);

    QVERIFY(ownSelection(QClipboard::Clipboard, QStringLiteral("77")));
    QVERIFY(inputAll(
        {QStringLiteral("type 123"), QStringLiteral("key ") + keys, QStringLiteral("type 4")}));
    // Keys are handled in order, so once the 4 is in, those before it have had their effect and
    // the clipboard can be checked.
    WAIT_COMPARE(edit_->text(), field);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("77"));
    QCOMPARE(QApplication::focusWidget(), edit_);
}

void X11WindowTest::paste_data()
{
    // Text that arrives without typing passes no filter; what would not fit is refused whole, the
    // field as typed before. With selected, the typed text is selected first (Shift+Home). The
    // middle button drops the field's selection and inserts at the pointer, wherever it is
    // released: all the field's text counts.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("field");

    const auto row = [](const char *name, const char *typed, bool selected, const char *how,
                        const char *pasted, const char *field) {
        QTest::newRow(name) << QString::fromUtf8(typed) << selected << QString::fromUtf8(how)
                            << QString::fromUtf8(pasted) << QString::fromUtf8(field);
    };
    row("menu", "", false, "menu", "x-1 $", "x-1 $");
    row("menu, 12 characters", "", false, "menu", "123456789012", "");
    row("Shift+Insert", "", false, "shift+Insert", "x-1 $", "x-1 $");
    row("Shift+Insert, 12 characters", "", false, "shift+Insert", "-12345678901", "");
    row("middle button", "", false, "middle", "$-Zz", "$-Zz");
    row("middle button, 10 characters", "", false, "middle", "$100000000", "");
    row("middle button, all selected, 9 in all", "12345", true, "middle", "6789", "123456789");
    row("middle button, all selected, 10 in all", "12345", true, "middle", "67890", "12345");
    row("Shift and middle button in the selection, 9 in all", "12345", true, "shift+middle", "6789",
        "126789345");
    row("Shift and middle button in the selection, 10 in all", "12345", true, "shift+middle",
        "67890", "12345");
    row("middle button released outside", "12", false, "middle out", "3456789", "123456789");
    row("middle button released outside, 10 in all", "12", false, "middle out", "34567890", "12");
}

void X11WindowTest::paste()
{
    QFETCH(QString, typed);
    QFETCH(bool, selected);
    QFETCH(QString, how);
    QFETCH(QString, pasted);
    QFETCH(QString, field);

    if (!typed.isEmpty())
        QVERIFY(input(QStringLiteral("type ") + typed));
    if (selected)
        QVERIFY(input(QStringLiteral("key shift+Home")));
    WAIT_COMPARE(edit_->selectedText(), selected ? typed : QString());
    QSignalSpy refusals(edit_, &TEdit::insertRefused);
    const bool middle = how.contains(QLatin1String("middle"));
    QVERIFY(ownSelection(middle ? QClipboard::Selection : QClipboard::Clipboard, pasted));
    if (middle) {
        // A press of the same button where the last case's press was, this soon after it, would
        // be a double click, which keeps the field's selection: the left button on the window's
        // background first.
        QVERIFY(click(form_.get(), 1, QPoint(4, form_->height() - 4)));
        QVERIFY(middlePaste(edit_, how));
    } else if (how == QLatin1String("menu")) {
        QVERIFY(click(edit_, 3));
        QMenu *menu = nullptr;
        WAIT_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(menu, kWaitMs));
        // No key is named that the field refuses: none with Ctrl and a letter.
        for (const QAction *a : menu->actions()) {
            const QString label = a->text().remove(QLatin1Char('&'));
            QVERIFY2(!label.contains(QRegularExpression(QStringLiteral("Ctrl\\+[A-Z]$"))),
                     qPrintable(label));
        }
        QAction *pasteAction = support::menuAction(*menu, QStringLiteral("Paste"));
        QVERIFY(pasteAction != nullptr);
        QVERIFY(pasteAction->isEnabled());
        QVERIFY(click(menu, 1, menu->actionGeometry(pasteAction).center()));
    } else {
        QVERIFY(input(QStringLiteral("key ") + how));
    }
    const bool refused = field == typed;
    if (refused)
        WAIT_COMPARE(refusals.count(), 1);
    WAIT_COMPARE(edit_->text(), field);
    WAIT_VERIFY(QApplication::activePopupWidget() == nullptr);
    QCOMPARE(refusals.count(), refused ? 1 : 0);
}

// The field takes a minus only while empty, so 5- is built by typing the minus, going Home and
// typing 5. The error must leave that text and the earlier results alone, and the window ready for
// another number.
void X11WindowTest::usableAfterErrorBox()
{
    QVERIFY(input(QStringLiteral("type 27")));
    QVERIFY(click(go_, 1));
    WAIT_COMPARE(root_->text(), QStringLiteral("3"));

    // Space on GO raises the box from within a key release; Return closes it.
    QVERIFY(inputAll({QStringLiteral("key Tab BackSpace"), QStringLiteral("type -"),
                      QStringLiteral("key Home"), QStringLiteral("type 5"),
                      QStringLiteral("key Tab space")}));
    WAIT_VERIFY(boxes_->closed(1));
    checkBox(boxes_->seen().front(), QStringLiteral("5-"));
    QCOMPARE(edit_->text(), QStringLiteral("5-"));
    QCOMPARE(root_->text(), QStringLiteral("3"));
    QCOMPARE(remainder_->text(), QStringLiteral("0"));

    // xdotool's keys go to whichever window has the focus, so nothing is sent until the form has
    // it back.
    WAIT_VERIFY(form_->isActiveWindow());
    WAIT_COMPARE(QApplication::focusWidget(), go_);
    // Tabbing into the field selects its text, so 64 replaces 5-; its cube root is 4, with no
    // remainder.
    QVERIFY(inputAll({QStringLiteral("key Tab"), QStringLiteral("type 64")}));
    WAIT_COMPARE(edit_->text(), QStringLiteral("64"));
    QVERIFY(click(go_, 1));
    WAIT_COMPARE(root_->text(), QStringLiteral("4"));
    QCOMPARE(remainder_->text(), QStringLiteral("0"));
    QCOMPARE(boxes_->seen().size(), std::size_t(1));
}

int main(int argc, char *argv[])
{
    return support::runSuite<X11WindowTest>(argc, argv);
}

#include "X11WindowTest.moc"
