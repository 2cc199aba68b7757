#include "forms/Application.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "tests/session/SessionSuite.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

namespace
{

using session::kWaitMs;
using session::run;

// Returns whether KWin shows the window's title: with its runs of blanks made one, and a number
// after it where windows of the same title are open already.
bool showsTitle(const QJsonObject &window, const QString &title)
{
    const QString caption = window[QStringLiteral("caption")].toString();
    const QString shown = title.simplified();
    return caption == shown || caption.startsWith(shown + QStringLiteral(" <"));
}

bool xwayland()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Real input through KWin's fake input protocol: "type TEXT", "key K1 K2...", "move X Y",
// "click X Y [B]".
bool input(const QString &step)
{
    const qsizetype blank = step.indexOf(QLatin1Char(' '));
    QStringList args{step.left(blank)};
    if (args.front() == QLatin1String("type"))
        args << step.mid(blank + 1);
    else
        args << step.mid(blank + 1).split(QLatin1Char(' '));
    return run(QString::fromLocal8Bit(qgetenv("KWIN_INPUT")), args);
}

// Returns what the script reports through KWin's scripting (kwin_script), or nothing.
std::optional<QJsonValue> kwin(const QString &script)
{
    QByteArray out;
    if (!run(QString::fromLocal8Bit(qgetenv("KWIN_SCRIPT")), {script}, {}, &out))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + out.trimmed() + "]", &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc.array().first();
}

QRect rectOf(const QJsonValue &value)
{
    const QJsonObject r = value.toObject();
    return {r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
            r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()};
}

// Returns KWin's windows of this process, bottom of the stack first.
QList<QJsonObject> ownWindows()
{
    QList<QJsonObject> own;
    if (const std::optional<QJsonValue> all =
            kwin(QStringLiteral("report(windows().map(describe))")))
        for (const QJsonValue &w : all->toArray())
            if (w[QStringLiteral("pid")].toInteger() == QCoreApplication::applicationPid())
                own << w.toObject();
    return own;
}

std::optional<QJsonObject> windowById(const QString &id)
{
    for (const QJsonObject &w : ownWindows())
        if (w[QStringLiteral("id")].toString() == id)
            return w;
    return std::nullopt;
}

// Runs action(w) in KWin on the window id; returns whether KWin found it.
bool onWindow(const QString &id, const QString &action)
{
    const std::optional<QJsonValue> done =
        kwin(QStringLiteral("const w = windows().find(w => w.internalId.toString() == '%1');"
                            "if (w) { %2; } report(!!w);")
                 .arg(id, action));
    return done && done->toBool();
}

} // namespace

class KWinWindowTest : public session::SessionSuite
{
    Q_OBJECT

  protected:
    bool input(const QString &step) override { return ::input(step); }
    // GO clicked, as a mouse does it.
    bool pressGo() override { return click(go_); }
    // What the close button of KWin's title bar does. KWin's request reaches the program as
    // xdg_toplevel.close (or WM_DELETE_WINDOW); Qt 6.8 refuses it for a window that a modal box
    // blocks before any event shows it. A Shift pressed right after comes behind it, so once the
    // program has seen that, it has handled the request.
    bool requestClose() override
    {
        return onWindow(windowId_, QStringLiteral("w.closeWindow()")) &&
               ::input(QStringLiteral("key Shift_L"));
    }
    int closeRequestsSeen() const override { return shifts_.count; }
    bool ownClipboard(const QString &text) override
    {
        // wl-copy and xclip stay to serve the text, their output closed so that the wait ends.
        const QString copy =
            xwayland() ? QStringLiteral("xclip -selection clipboard") : QStringLiteral("wl-copy");
        if (!run(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("printf %s \"$1\" | %1 >/dev/null 2>&1").arg(copy),
                  QStringLiteral("sh"), text}))
            return false;
        return QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == text; },
                               kWaitMs);
    }

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void platform();
    void visibleWindow();
    void controlsWhole_data();
    void controlsWhole();
    void errorBoxOnTopAndModal_data();
    void errorBoxOnTopAndModal();
    void iconsDrawn();

  private:
    // Returns the client area as KWin places it on its output: the program's own where X tells
    // it, otherwise the surface less what Qt draws around the window itself.
    QRect clientOnOutput(const QJsonObject &window) const;
    // Returns whether w was clicked in its middle, the pointer brought onto it first.
    bool click(QWidget *w);

    // The presses of Shift that reach the program.
    session::KeyPresses shifts_{Qt::Key_Shift};
    QString windowId_;
    // Windows of earlier cases on Wayland. Qt 6.4 may abort taking down a Wayland window whose
    // frame is in flight; they stay up until the process ends, which takes nothing down.
    std::vector<std::unique_ptr<TForm1>> kept_;
};

void KWinWindowTest::initTestCase()
{
    QVERIFY(TApplication::instance() != nullptr);
    qApp->installEventFilter(&shifts_);
}

void KWinWindowTest::init()
{
    setUpWindow();
    if (QTest::currentTestFailed())
        return;
    // KWin's name for the new window: the active one of this process with its title.
    std::optional<QJsonObject> window;
    WAIT_VERIFY((window = [&]() -> std::optional<QJsonObject> {
                    for (const QJsonObject &w : ownWindows())
                        if (w[QStringLiteral("active")].toBool() &&
                            showsTitle(w, form_->windowTitle()))
                            return w;
                    return std::nullopt;
                }())
                    .has_value());
    windowId_ = window->value(QStringLiteral("id")).toString();
    // The window may be fitted to its frame only after mapping: clicks wait until it is in place.
    // The platform's frame: QWidget::frameGeometry() keeps the one Qt knew when the window last
    // moved or changed size, and a window mapped fitted to its frame may do neither.
    if (xwayland())
        WAIT_COMPARE(form_->windowHandle()->frameGeometry().size(), QSize(310, 230));
}

void KWinWindowTest::cleanup()
{
    if (!xwayland())
        kept_.push_back(std::move(form_));
    tearDownWindow();
}

QRect KWinWindowTest::clientOnOutput(const QJsonObject &window) const
{
    if (xwayland())
        return form_->geometry();
    const QMargins drawn = form_->windowHandle()->frameMargins();
    return {rectOf(window[QStringLiteral("buffer")]).topLeft() + QPoint(drawn.left(), drawn.top()),
            form_->size()};
}

bool KWinWindowTest::click(QWidget *w)
{
    // Under Xwayland the click is aimed where Qt has the window: first KWin must have it there
    // too, or a move that Qt has not yet been told of sends the click beside the control.
    std::optional<QJsonObject> window;
    QRect kwin, qt;
    const auto inPlace = [&] {
        window = windowById(windowId_);
        if (!window)
            return false;
        kwin = rectOf(window->value(QStringLiteral("frame")));
        qt = form_->windowHandle()->frameGeometry();
        return !xwayland() || kwin == qt;
    };
    if (!QTest::qWaitFor(inPlace, kWaitMs)) {
        if (window)
            qWarning("KWin has the window at %s, Qt at %s", qPrintable(support::rectText(kwin)),
                     qPrintable(support::rectText(qt)));
        return false;
    }
    const QPoint global =
        clientOnOutput(*window).topLeft() + w->mapTo(form_.get(), w->rect().center());
    // KWin sends a press to the surface that has the pointer's focus. A window mapped under a
    // pointer at rest may not have it yet when the click comes, and the press is then lost. So
    // the pointer moves onto w, as a mouse does, and again until the program has seen it there.
    const auto moveTo = [](QPoint p) {
        return ::input(QStringLiteral("move %1 %2").arg(p.x()).arg(p.y()));
    };
    const auto reached = [&] {
        return moveTo(global + QPoint(1, 0)) && moveTo(global) &&
               QTest::qWaitFor([w] { return w->underMouse(); }, 250);
    };
    if (!w->underMouse() && !QTest::qWaitFor(reached, kWaitMs)) {
        qWarning("the pointer at %d,%d never reached %s", global.x(), global.y(),
                 qPrintable(w->objectName()));
        return false;
    }
    return ::input(QStringLiteral("click %1 %2").arg(global.x()).arg(global.y()));
}

// Plasma's programs get Plasma's platform theme and style where Qt has them.
void KWinWindowTest::platform()
{
    QCOMPARE(QGuiApplication::platformName(), QString::fromUtf8(qgetenv("EXPECTED_PLATFORM")));
    const auto *style = qobject_cast<const QProxyStyle *>(QApplication::style());
    QVERIFY(style != nullptr);
    QCOMPARE(style->baseStyle()->name(), QString::fromUtf8(qgetenv("EXPECTED_STYLE")));
}

// KWin draws the frame natively and does not tell: the client area keeps the designed outer
// size, and KWin places it. Under Xwayland KWin reports its frame: the framed window has the
// designed size, at its designed place moved inside the screen.
void KWinWindowTest::visibleWindow()
{
    std::optional<QJsonObject> window;
    QRect frame, client;
    const QRect screen = form_->screen()->geometry();
    const auto settled = [&] {
        window = windowById(windowId_);
        if (!window)
            return false;
        frame = rectOf(window->value(QStringLiteral("frame")));
        client = clientOnOutput(*window);
        return xwayland() ? frame.size() == QSize(310, 230) : client.size() == QSize(310, 230);
    };
    QVERIFY2(QTest::qWaitFor(settled, kWaitMs),
             qPrintable(QStringLiteral("frame %1x%2, client %3x%4")
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(client.width())
                            .arg(client.height())));
    QVERIFY2(frame.contains(client), "the client area is not inside the visible window");
    QVERIFY2(screen.contains(frame), "the window is not inside the screen");
    if (xwayland()) {
        const QRect designed(1280, 112, 310, 230);
        QCOMPARE(frame.topLeft(), placeInside(designed, screen));
    } else {
        // KWin's title bar above, its borders (none, or the same on either side) beside.
        QVERIFY(frame.top() < client.top());
        QCOMPARE(client.left() - frame.left(), frame.right() - client.right());
    }
}

void KWinWindowTest::controlsWhole_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"Label1", "numberEdit", "Label2", "rootlabel", "Label3", "remainderlabel", "GoBtn"})
        QTest::newRow(name) << name;
}

// Each control lies whole inside the visible window and below its title bar, the longest
// results included.
void KWinWindowTest::controlsWhole()
{
    QFETCH(QString, name);

    edit_->setText(QStringLiteral("-99999999"));
    QVERIFY(pressGo());
    WAIT_COMPARE(remainder_->text(), QStringLiteral("-102655"));
    const std::optional<QJsonObject> window = windowById(windowId_);
    QVERIFY(window.has_value());
    const QRect frame = rectOf(window->value(QStringLiteral("frame")));
    const QRect client = clientOnOutput(*window);
    const auto *w = form_->findChild<QWidget *>(name);
    QVERIFY(w != nullptr);
    QVERIFY(w->isVisible());
    const QRect shown(client.topLeft() + w->pos(), w->size());
    QVERIFY2(frame.contains(shown) && client.contains(shown),
             qPrintable(QStringLiteral("%1 at %2 in the window at %3")
                            .arg(name, support::rectText(shown), support::rectText(frame))));
    if (const auto *label = qobject_cast<const QLabel *>(w))
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                label->contentsRect().width());
}

void KWinWindowTest::errorBoxOnTopAndModal_data()
{
    // What raises the main window: a click on its body beside the box, or KWin's own activation
    // (as from the task bar). Under Xwayland KWin passes a click there on to the window only at
    // times (while it is still handing the box the keyboard): the press goes straight to the
    // window inside Xwayland, as it then does, and Return follows at once. Not a click on KWin's
    // title bar: after one from the fake pointer, KWin gives the keyboard to none of the
    // program's windows until the next click on one of them, box or none (KWin 5.27 natively and
    // under Xwayland, 6.3 natively), and no key then reaches the box.
    QTest::addColumn<QString>("how");

    QTest::newRow("click on the body") << "body";
    QTest::newRow("activation") << "activate";
}

// The box is modal to the window in KWin's view too, and whatever raises the main window while
// the box is open, the box comes back on top of it with the keyboard, and Return closes it.
void KWinWindowTest::errorBoxOnTopAndModal()
{
    QFETCH(QString, how);

    const QString boxTitle = TApplication::instance()->title();
    bool raised = false, modal = false, back = false;
    QString boxId;
    const auto box = [&]() -> std::optional<QJsonObject> {
        for (const QJsonObject &w : ownWindows())
            if (showsTitle(w, boxTitle))
                return w;
        return std::nullopt;
    };
    boxes_->whileOpen(
        [&](QMessageBox *) {
            std::optional<QJsonObject> shown;
            if (!QTest::qWaitFor(
                    [&] {
                        return (shown = box()).has_value() &&
                               shown->value(QStringLiteral("active")).toBool();
                    },
                    kWaitMs))
                return;
            boxId = shown->value(QStringLiteral("id")).toString();
            modal = shown->value(QStringLiteral("transientFor")).toString() == windowId_;
            const std::optional<QJsonObject> main = windowById(windowId_);
            if (!main)
                return;
            const QRect frame = rectOf(main->value(QStringLiteral("frame")));
            const QRect client = clientOnOutput(*main);
            const QRect boxFrame = rectOf(shown->value(QStringLiteral("frame")));
            if (how == QLatin1String("activate")) {
                raised = onWindow(windowId_, QStringLiteral("if ('activeWindow' in workspace) "
                                                            "workspace.activeWindow = w; "
                                                            "else workspace.activeClient = w"));
            } else {
                // Beside the box where it covers the window.
                QPoint at(client.left() + 6, client.top() + client.height() / 2);
                if (boxFrame.contains(at))
                    at.setX(boxFrame.left() > frame.left() + 6 ? frame.left() + 3
                                                               : boxFrame.right() + 3);
                if (xwayland()) {
                    raised = run(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(at.x()),
                                  QString::number(at.y()), QStringLiteral("click"),
                                  QStringLiteral("1")});
                } else {
                    raised = ::input(QStringLiteral("click %1 %2").arg(at.x()).arg(at.y()));
                }
            }
        },
        // The box is back once KWin has it stacked above the main window and the program has it
        // active, and natively, where KWin gives the keyboard to its active window, once KWin has
        // it active. Under Xwayland KWin 5.27 keeps the main window active after the click, and
        // the program hands the keys to the box.
        [&](QMessageBox *open) {
            if (!raised)
                return true;
            const std::optional<QJsonObject> now = box();
            const std::optional<QJsonObject> main = windowById(windowId_);
            if (!now || !main || !open->isActiveWindow() ||
                (!xwayland() && !now->value(QStringLiteral("active")).toBool()))
                return false;
            back = now->value(QStringLiteral("stacking")).toInt() >
                   main->value(QStringLiteral("stacking")).toInt();
            return back;
        });
    QVERIFY(input(QStringLiteral("type -")));
    QVERIFY(pressGo());
    WAIT_VERIFY(boxes_->closed(1));
    QVERIFY2(!boxId.isEmpty(), "KWin showed no active box");
    QVERIFY2(modal, "KWin does not hold the box for the window's");
    QVERIFY2(raised, "the main window could not be raised");
    QVERIFY2(back, "the box did not come back on top with the keyboard");
    checkBox(boxes_->seen().front(), QStringLiteral("-"));
    WAIT_VERIFY(form_->isActiveWindow());
}

namespace
{

// Returns how many pixels of icon, drawn at its size in the style, are not transparent.
int drawnPixels(const QPixmap &icon)
{
    const QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    return drawn;
}

} // namespace

// The error box's icon and the field's menu's are drawn from the desktop's icon theme: Breeze's
// are SVG, and need Qt's SVG icon engine.
void KWinWindowTest::iconsDrawn()
{
    int boxIcon = -1;
    boxes_->whileOpen([&](QMessageBox *box) { boxIcon = drawnPixels(box->iconPixmap()); });
    QVERIFY(input(QStringLiteral("type -")));
    QVERIFY(pressGo());
    WAIT_VERIFY(boxes_->closed(1));
    QVERIFY2(boxIcon > 0, "the box's icon is blank");

    QMenu *menu = support::openContextMenu(edit_);
    QVERIFY(menu != nullptr);
    const QAction *paste = support::menuAction(*menu, QStringLiteral("Paste"));
    QVERIFY(paste != nullptr);
    const int size = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
    const QIcon icon = paste->icon();
    menu->close();
    // Qt 6.4 gives the field's menu no icons.
    QVERIFY2(icon.isNull() || drawnPixels(icon.pixmap(size)) > 0, "the menu's icons are blank");
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    KWinWindowTest test;
    return TApplication::finish(QTest::qExec(&test, argc, argv));
}

#include "KWinWindowTest.moc"
