#include "forms/Application.h"
#include "forms/Controls.h"
#include "integration/FrameProbe.h"
#include "tests/session/SessionSuite.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

namespace
{

using session::kWaitMs;
using session::run;

// Real input through Mutter's remote desktop interface (remote-input.py): the steps as the
// session's own keyboard and pointer.
bool remoteInput(const QStringList &steps)
{
    return run(QStringLiteral(REMOTE_INPUT), steps);
}

// Where the pointer is in a window, as its last enter or move event says.
class PointerWatch : public QObject
{
  public:
    std::optional<QPoint> at;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
            at = static_cast<QSinglePointEvent *>(event)->position().toPoint();
        return false;
    }
};

} // namespace

class MutterWindowTest : public session::SessionSuite
{
    Q_OBJECT

  protected:
    bool input(const QString &step) override { return remoteInput({step}); }
    bool pressGo() override { return remoteInput({QStringLiteral("key Tab Return")}); }
    // A click on the close button of the title bar that Qt draws, as a user closes the window;
    // a Shift pressed after it comes over the same connection, so once the program has seen it,
    // it has handled the click.
    bool requestClose() override
    {
        // The close button is the title bar's last at its right end, in the middle of its height;
        // the pointer waits right below it (init()) and goes to its upper part: the box, centred
        // on the window, may cover the lower part with its invisible band (Mutter 48). Mutter
        // speeds up the moves of the remote desktop's pointer, but not one this short.
        const int up = kBelowTitle.y() + titleHeight() * 2 / 3;
        return remoteInput({QStringLiteral("move 0 %1").arg(-up), QStringLiteral("click 1"),
                            QStringLiteral("move 0 %1").arg(up)}) &&
               (QApplication::activeModalWidget() == nullptr || pressMarker());
    }
    int closeRequestsSeen() const override { return shifts_.count; }
    // xclip owns the clipboard on Mutter's Xwayland, which hands it on to Wayland's.
    bool ownClipboard(const QString &text) override
    {
        if (!run(QStringLiteral("xclip"),
                 {QStringLiteral("-selection"), QStringLiteral("clipboard")}, text.toUtf8()))
            return false;
        return QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == text; },
                               kWaitMs);
    }

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsWhole();
    void errorBoxStaysOnTop_data();
    void errorBoxStaysOnTop();

  private:
    // Where the pointer waits in the cases that click: by the client area's top right corner,
    // right below the close button of the title bar.
    QPoint belowClose() const { return {form_->width() - 20, kBelowTitle.y()}; }
    static constexpr QPoint kBelowTitle{20, 12};
    // Returns the height of the title bar as seen.
    int titleHeight() const;
    bool pressMarker();
    bool findPointer();
    bool pointTo(QPoint target);

    // The presses of Shift that reach the program.
    session::KeyPresses shifts_{Qt::Key_Shift};
    PointerWatch pointer_;
    // Where the pointer is in the window's client area, once found.
    std::optional<QPoint> at_;
    std::vector<std::unique_ptr<TForm1>> kept_;
};

void MutterWindowTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(TApplication::instance() != nullptr);
    qApp->installEventFilter(&shifts_);
}

void MutterWindowTest::init()
{
    at_.reset();
    setUpWindow();
    if (QTest::currentTestFailed())
        return;
    form_->windowHandle()->installEventFilter(&pointer_);
    // The cases that click find the pointer first: a window that a modal box blocks sees it no
    // more.
    const QByteArray name = QTest::currentTestFunction();
    if (name == "closeRequestWhileErrorBox" || name == "errorBoxStaysOnTop")
        QVERIFY2(findPointer(), "the pointer never entered the window");
}

void MutterWindowTest::cleanup()
{
    // Qt 6.4 may abort taking down a Wayland window whose frame is in flight: hidden, windows
    // stay until the process ends.
    if (form_ != nullptr) {
        form_->hide();
        kept_.push_back(std::move(form_));
    }
    tearDownWindow();
}

int MutterWindowTest::titleHeight() const
{
    // Where to aim only: the frame as seen.
    return visibleFrame(form_->windowHandle()->frameMargins()).top();
}

// Presses Shift until the program sees it, five times at most. Mutter 43 hands the keyboard to a
// window that the box blocks when it is clicked, until the box is shown anew and takes it back:
// keys in between reach a blocked window, which Qt drops.
bool MutterWindowTest::pressMarker()
{
    for (int tries = 0; tries < 5; ++tries) {
        const int before = shifts_.count;
        if (!remoteInput({QStringLiteral("key Shift_L")}))
            return false;
        if (QTest::qWaitFor([&] { return shifts_.count > before; }, 1000))
            return true;
    }
    return false;
}

// Moves the pointer to the screen's top-left corner, then to points of a grid over the screen
// until one lies in the window, which then says where it is.
bool MutterWindowTest::findPointer()
{
    const QSize screen = form_->screen()->geometry().size();
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 3; ++col) {
            pointer_.at.reset();
            const QString to = QStringLiteral("move %1 %2")
                                   .arg(screen.width() * col / 4)
                                   .arg(screen.height() * row / 4);
            if (!remoteInput({QStringLiteral("move -10000 -10000"), to}))
                return false;
            if (QTest::qWaitFor([&] { return pointer_.at.has_value(); }, 1000)) {
                at_ = pointer_.at;
                return pointTo(belowClose());
            }
        }
    return false;
}

// Moves the pointer to target in the client area, by moves that the window's move events steer:
// Mutter speeds up the remote desktop's relative moves.
bool MutterWindowTest::pointTo(QPoint target)
{
    for (int tries = 0; at_.has_value() && tries < 20; ++tries) {
        const QPoint left = target - *at_;
        if (left.manhattanLength() <= 1)
            return true;
        // Half the way at a time, so that a move sped up stays inside the client area.
        const QPoint by = left.manhattanLength() > 4 ? left / 2 : left;
        pointer_.at.reset();
        if (!remoteInput({QStringLiteral("move %1 %2").arg(by.x()).arg(by.y())}) ||
            !QTest::qWaitFor([&] { return pointer_.at.has_value(); }, kWaitMs))
            return false;
        at_ = pointer_.at;
    }
    return false;
}

void MutterWindowTest::errorBoxStaysOnTop_data()
{
    // Where the main window is clicked while the box is open: its title bar, by the middle, or
    // its body below the box, which Mutter centres on it.
    QTest::addColumn<bool>("onTitle");

    QTest::newRow("click on the title bar") << true;
    QTest::newRow("click on the body") << false;
}

// A click on the main window while the box is open leaves the box on top, modal, with the
// keyboard: the keys then typed reach the box, not the field, and Return closes the box with OK.
void MutterWindowTest::errorBoxStaysOnTop()
{
    QFETCH(bool, onTitle);

    const QPoint target =
        onTitle ? QPoint(form_->width() / 2, kBelowTitle.y()) : QPoint(40, form_->height() - 15);
    QVERIFY2(pointTo(target), "the pointer could not be brought to the window");
    const int up = onTitle ? kBelowTitle.y() + titleHeight() / 2 : 0;
    bool clicked = false;
    bool keys = false;
    bool back = false;
    boxes_->whileOpen(
        [&](QMessageBox *) {
            clicked = remoteInput({QStringLiteral("move 0 %1").arg(-up), QStringLiteral("click 1"),
                                   QStringLiteral("move 0 %1").arg(up)});
            keys = clicked && pressMarker() && input(QStringLiteral("type 7"));
        },
        [&](QMessageBox *box) {
            back = keys && box->isActiveWindow();
            return !keys || back;
        });
    QVERIFY(input(QStringLiteral("type -")));
    WAIT_COMPARE(edit_->text(), QStringLiteral("-"));
    QVERIFY(pressGo());
    WAIT_VERIFY(boxes_->closed(1));
    QVERIFY2(clicked, "the main window could not be clicked");
    QVERIFY2(keys, "keys no longer reach the program after the click");
    QVERIFY2(back, "the box did not keep the keyboard");
    checkBox(boxes_->seen().front(), QStringLiteral("-"));
    QCOMPARE(edit_->text(), QStringLiteral("-"));
    WAIT_VERIFY(form_->isActiveWindow());
}

// Every control lies whole inside the client area: none is cut by the frame, the lowest results
// after GO included.
void MutterWindowTest::controlsWhole()
{
    QVERIFY(input(QStringLiteral("type -99999999")));
    QVERIFY(pressGo());
    WAIT_COMPARE(remainder_->text(), QStringLiteral("-102655"));
    for (QWidget *w : form_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY2(form_->rect().contains(w->geometry()),
                 qPrintable(QStringLiteral("%1 at %2 lies outside the client area %3x%4")
                                .arg(w->objectName(), support::rectText(w->geometry()))
                                .arg(form_->width())
                                .arg(form_->height())));
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    MutterWindowTest test;
    return TApplication::finish(QTest::qExec(&test, argc, argv));
}

#include "MutterWindowTest.moc"
