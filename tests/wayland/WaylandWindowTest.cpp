#include "forms/Application.h"
#include "forms/Controls.h"
#include "tests/session/SessionSuite.h"
#include "ui/Unit1.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{

using session::kWaitMs;
using session::run;

// Real input through the compositor, from wtype's virtual keyboard: "type TEXT" types TEXT,
// "key K1 K2..." presses the named keys, "shift+Tab" with Shift held.
bool input(const QString &step)
{
    const qsizetype blank = step.indexOf(QLatin1Char(' '));
    const QString command = step.left(blank);
    const QString rest = step.mid(blank + 1);
    QStringList args;
    if (command == QLatin1String("type")) {
        // A text argument that starts with '-' would read as an option.
        const QStringList pieces = rest.split(QLatin1Char('-'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                args << QStringLiteral("-k") << QStringLiteral("minus");
            if (!pieces[i].isEmpty())
                args << pieces[i];
        }
    } else if (command == QLatin1String("key")) {
        for (const QString &key : rest.split(QLatin1Char(' '))) {
            QStringList parts = key.split(QLatin1Char('+'));
            const QString name = parts.takeLast();
            for (const QString &modifier : parts)
                args << QStringLiteral("-M") << modifier;
            args << QStringLiteral("-k") << name;
            for (const QString &modifier : parts)
                args << QStringLiteral("-m") << modifier;
        }
    } else {
        qWarning("unknown input step '%s'", qPrintable(step));
        return false;
    }
    return args.isEmpty() || run(QStringLiteral("wtype"), args);
}

bool swaymsg(const QStringList &args, QByteArray *output = nullptr)
{
    return run(QStringLiteral("swaymsg"), args, {}, output);
}

// Returns the first window of this process in the compositor's tree below node that matches.
template <class Match>
std::optional<QJsonObject> findWindow(const QJsonObject &node, const Match &match)
{
    if (node.value(QStringLiteral("pid")).toInteger() == QCoreApplication::applicationPid() &&
        match(node))
        return node;
    for (const char *list : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(QLatin1String(list)).toArray())
            if (auto found = findWindow(child.toObject(), match))
                return found;
    return std::nullopt;
}

// Returns the first window of this process in the compositor's tree that matches.
template <class Match> std::optional<QJsonObject> compositorWindow(const Match &match)
{
    QByteArray tree;
    if (!swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}, &tree))
        return std::nullopt;
    return findWindow(QJsonDocument::fromJson(tree).object(), match);
}

// Returns the scale of the compositor's one output.
double outputScale()
{
    QByteArray outputs;
    if (!swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")}, &outputs))
        return 0;
    const QJsonArray list = QJsonDocument::fromJson(outputs).array();
    return list.size() == 1 ? list.first().toObject().value(QStringLiteral("scale")).toDouble() : 0;
}

QRect rectOf(const QJsonValue &value)
{
    const QJsonObject r = value.toObject();
    return {r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
            r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()};
}

// Returns the ids of the floating windows on the workspace that holds window id, bottom first.
QList<qint64> floatingOrder(qint64 id)
{
    QByteArray tree;
    if (!swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}, &tree))
        return {};
    QList<qint64> order;
    const std::function<void(const QJsonObject &)> visit = [&](const QJsonObject &node) {
        if (node.value(QStringLiteral("type")).toString() == QLatin1String("workspace")) {
            QList<qint64> ids;
            for (const QJsonValue &child : node.value(QStringLiteral("floating_nodes")).toArray())
                ids << child.toObject().value(QStringLiteral("id")).toInteger();
            if (ids.contains(id))
                order = ids;
            return;
        }
        for (const QJsonValue &child : node.value(QStringLiteral("nodes")).toArray())
            visit(child.toObject());
    };
    visit(QJsonDocument::fromJson(tree).object());
    return order;
}

// Clicks the seat's pointer at a point of the output, as a mouse would.
bool clickAt(QPoint at)
{
    return swaymsg({QStringLiteral("seat - cursor set %1 %2").arg(at.x()).arg(at.y())}) &&
           swaymsg({QStringLiteral("seat - cursor press button1")}) &&
           swaymsg({QStringLiteral("seat - cursor release button1")});
}

} // namespace

class WaylandWindowTest : public session::SessionSuite
{
    Q_OBJECT

  protected:
    bool input(const QString &step) override { return ::input(step); }
    bool pressGo() override { return ::input(QStringLiteral("key Tab Return")); }
    // What the close button of the frame the compositor draws does.
    // sway's kill reaches the program as xdg_toplevel.close. Qt 6.4 hands it to the window as a
    // Close event; later versions refuse it for a window that a modal box blocks before any event
    // shows it. A Shift pressed right after comes over the same connection, so once the program
    // has seen that, it has handled the request.
    bool requestClose() override
    {
        return swaymsg({QStringLiteral("[con_id=%1] kill").arg(windowId_)}) &&
               ::input(QStringLiteral("key Shift_L"));
    }
    int closeRequestsSeen() const override { return shifts_.count; }
    bool ownClipboard(const QString &text) override
    {
        // wl-copy stays to serve the text, its output closed so that the wait here ends.
        if (!run(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("printf %s \"$1\" | wl-copy >/dev/null 2>&1"),
                  QStringLiteral("sh"), text}))
            return false;
        return QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == text; },
                               kWaitMs);
    }

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shownAtOutputScale();
    void errorBoxStaysOnTop_data();
    void errorBoxStaysOnTop();

  private:
    // The presses of Shift that reach the program.
    session::KeyPresses shifts_{Qt::Key_Shift};
    qint64 windowId_ = 0;
    // Windows of earlier cases. Qt 6.4 may abort taking down a Wayland window whose frame is in
    // flight; they stay up until the process ends, which takes nothing down, in sway's scratchpad.
    std::vector<std::unique_ptr<TForm1>> kept_;
};

void WaylandWindowTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(TApplication::instance() != nullptr);
    qApp->installEventFilter(&shifts_);
}

void WaylandWindowTest::init()
{
    setUpWindow();
    if (QTest::currentTestFailed())
        return;
    // The compositor's name for the new window: the focused one of this process with its title.
    std::optional<QJsonObject> window;
    WAIT_VERIFY((window = compositorWindow([](const QJsonObject &node) {
                     return node.value(QStringLiteral("focused")).toBool() &&
                            node.value(QStringLiteral("name")).toString() == support::windowTitle();
                 })).has_value());
    windowId_ = window->value(QStringLiteral("id")).toInteger();
}

void WaylandWindowTest::cleanup()
{
    const bool shown = form_ != nullptr && form_->isVisible();
    kept_.push_back(std::move(form_));
    tearDownWindow();
    // Left on the workspace, a kept window lies where the next one opens: a click meant for that
    // one may raise it, and sway hands it the keyboard when the box closes. Its menu goes first
    // (sway 1.7 crashed moving a window with its menu open), and a closed window is gone.
    if (shown && windowId_ != 0) {
        QCoreApplication::processEvents();
        QVERIFY(swaymsg({QStringLiteral("[con_id=%1] move scratchpad").arg(windowId_)}));
    }
    windowId_ = 0;
}

void WaylandWindowTest::shownAtOutputScale()
{
    // The window is drawn at the output's resolution, and the compositor comes to show those very
    // pixels (not a smaller picture scaled up): as many as the window has logical pixels times
    // the scale.
    const double scale = outputScale();
    QVERIFY(scale >= 1);
    QCOMPARE(form_->devicePixelRatioF(), scale);
    // The caret blinks: no picture of the field holds still.
    edit_->setReadOnly(true);
    const QImage drawn = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), QSize(qRound(310 * scale), qRound(230 * scale)));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shot = dir.filePath(QStringLiteral("window.png"));
    QRect client;
    QImage shown;
    qsizetype differ = -1;
    const auto showsDrawn = [&] {
        const std::optional<QJsonObject> window = compositorWindow([this](const QJsonObject &node) {
            return node.value(QStringLiteral("id")).toInteger() == windowId_;
        });
        if (!window.has_value())
            return false;
        const QRect outer = rectOf(window->value(QStringLiteral("rect")));
        client = rectOf(window->value(QStringLiteral("window_rect"))).translated(outer.topLeft());
        if (!run(QStringLiteral("grim"), {QStringLiteral("-g"), support::rectText(client), shot}))
            return false;
        shown = QImage(shot).convertToFormat(QImage::Format_RGB32);
        if (shown.size() != drawn.size())
            return false;
        differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differ += shown.pixel(x, y) != drawn.pixel(x, y);
        return differ * 100 < shown.width() * shown.height();
    };
    QVERIFY2(QTest::qWaitFor(showsDrawn, kWaitMs),
             qPrintable(QStringLiteral("shown %1x%2, %3 pixels differ")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(differ)));
    QCOMPARE(client.size(), QSize(310, 230));
}

void WaylandWindowTest::errorBoxStaysOnTop_data()
{
    // What raises the main window: a click on its title bar (sway's, or Qt's own where Qt draws
    // the frame), one on its body to the left of the box, or a focus command of the compositor.
    QTest::addColumn<QString>("how");

    QTest::newRow("click on the title bar") << "title";
    QTest::newRow("click on the body") << "body";
    QTest::newRow("focus command") << "command";
}

// Whatever raises the main window while the box is open, the box comes back on top of it with the
// keyboard, and Return closes it.
void WaylandWindowTest::errorBoxStaysOnTop()
{
    QFETCH(QString, how);

    const QString boxTitle = TApplication::instance()->title();
    bool raised = false;
    bool back = false;
    const auto focusedBox = [&] {
        return compositorWindow([&](const QJsonObject &node) {
            return node.value(QStringLiteral("focused")).toBool() &&
                   node.value(QStringLiteral("name")).toString() == boxTitle;
        });
    };
    boxes_->whileOpen(
        [&](QMessageBox *) {
            std::optional<QJsonObject> shown;
            if (!QTest::qWaitFor([&] { return (shown = focusedBox()).has_value(); }, kWaitMs))
                return;
            const std::optional<QJsonObject> main =
                compositorWindow([this](const QJsonObject &node) {
                    return node.value(QStringLiteral("id")).toInteger() == windowId_;
                });
            if (!main)
                return;
            const QRect frame = rectOf(main->value(QStringLiteral("rect")));
            const QRect titleBar = rectOf(main->value(QStringLiteral("deco_rect")));
            if (how == QLatin1String("command"))
                raised = swaymsg({QStringLiteral("[con_id=%1] focus").arg(windowId_)});
            else if (how == QLatin1String("body"))
                raised = clickAt(frame.topLeft() + QPoint(6, frame.height() / 2));
            else // sway's title bar stands above the frame; Qt's own lies at the top inside it
                raised = clickAt(titleBar.height() > 0
                                     ? titleBar.topLeft() + QPoint(6, titleBar.height() / 2)
                                     : frame.topLeft() + QPoint(40, 10));
        },
        // The box is back once the compositor focuses a box window stacked above the main one,
        // and the program has it active.
        [&](QMessageBox *box) {
            if (!raised)
                return true;
            const std::optional<QJsonObject> now = focusedBox();
            if (!now || !box->isActiveWindow())
                return false;
            const QList<qint64> order = floatingOrder(windowId_);
            back = order.indexOf(now->value(QStringLiteral("id")).toInteger()) >
                   order.indexOf(windowId_);
            return back;
        });
    QVERIFY(input(QStringLiteral("type -")));
    QVERIFY(pressGo());
    WAIT_VERIFY(boxes_->closed(1));
    QVERIFY2(raised, "the main window could not be raised");
    QVERIFY2(back, "the box did not come back on top with the keyboard");
    checkBox(boxes_->seen().front(), QStringLiteral("-"));
    WAIT_VERIFY(form_->isActiveWindow());
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    WaylandWindowTest test;
    return TApplication::finish(QTest::qExec(&test, argc, argv));
}

#include "WaylandWindowTest.moc"
