#include "platform/Application.h"
#include "platform/Form.h"
#include "ui/Unit1.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace
{

// Generous, for a loaded machine: every wait ends as soon as its condition holds.
constexpr int kWaitMs = 10000;

// Wait up to kWaitMs for the condition and fail the test if it never holds. Unlike QTRY_*, a
// failure does not wait twice as long again to tell how late the condition came.
#define WAIT_VERIFY(condition)                                                                     \
    do {                                                                                           \
        if (!QTest::qWaitFor([&] { return bool(condition); }, kWaitMs))                            \
            QVERIFY(condition);                                                                    \
    } while (false)
#define WAIT_COMPARE(actual, expected)                                                             \
    do {                                                                                           \
        if (!QTest::qWaitFor([&] { return (actual) == (expected); }, kWaitMs))                     \
            QCOMPARE(actual, expected);                                                            \
    } while (false)

// Runs a helper program to its end; returns whether it exited with status 0.
bool run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(kWaitMs)) {
        qWarning("%s did not start", qPrintable(program));
        return false;
    }
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(kWaitMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
                 p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Real input through the X server, as from a keyboard and mouse.
bool xdotool(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args);
}

// One step of input: "type TEXT" types TEXT verbatim, "key K1 K2..." presses the named keys.
bool input(const QString &step)
{
    const qsizetype blank = step.indexOf(QLatin1Char(' '));
    const QString command = step.left(blank);
    const QString rest = step.mid(blank + 1);
    const QStringList delay{QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--")};
    if (command == QLatin1String("type"))
        return xdotool(QStringList{command} + delay + QStringList{rest});
    if (command == QLatin1String("key"))
        return xdotool(QStringList{command} + delay + rest.split(QLatin1Char(' ')));
    qWarning("unknown input step '%s'", qPrintable(step));
    return false;
}

bool inputAll(const QStringList &steps)
{
    for (const QString &step : steps)
        if (!input(step))
            return false;
    return true;
}

// Moves the pointer onto w, at point at of w or else its middle, and clicks button. The point
// is taken relative to the window as the server has it, wherever Qt believes the window is.
bool click(QWidget *w, int button, QPoint at = {-1, -1})
{
    QWidget *window = w->window();
    const QPoint pos = w->mapTo(window, at.x() < 0 ? w->rect().center() : at);
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                    QString::number(window->winId()), QString::number(pos.x()),
                    QString::number(pos.y()), QStringLiteral("click"), QString::number(button)});
}

// Makes another program, xclip, own the selection with text, as after a copy elsewhere.
bool ownSelection(QClipboard::Mode mode, const QString &text)
{
    const QString selection =
        mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard");
    if (!run(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection}, text.toUtf8()))
        return false;
    return QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text(mode) == text; },
                           kWaitMs);
}

// The box's text for a field text with no control characters: led by LRM, the text isolated.
QString invalidMessage(const QString &text)
{
    return QStringLiteral("\u200e'\u2068") + text +
           QStringLiteral("\u2069' is not a valid integer value.");
}

// What a box showed, and how it went.
struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
    bool forced = false;
    // The images the box and its OK button draw; equal keys are the same images.
    qint64 iconImage = 0;
    qint64 okImage = 0;
};

// While it lives, watches for an application-modal message box, notes what it shows and, once
// the box has the keyboard, closes it with a real Return. A box still open after kWaitMs is
// closed from here and marked forced, so that no test hangs in its event loop.
class BoxCloser
{
  public:
    BoxCloser()
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    const std::vector<SeenBox> &seen() const { return seen_; }
    bool boxOpen() const { return !box_.isNull(); }

  private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        if (box != box_) {
            box_ = box;
            returnSent_ = false;
            shownFor_.start();
            SeenBox s;
            s.text = box->text();
            s.title = box->windowTitle();
            s.icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                s.buttons << box->standardButton(b);
            s.iconImage = box->iconPixmap().cacheKey();
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                s.okImage = ok->icon().pixmap(ok->iconSize(), box->devicePixelRatio()).cacheKey();
            seen_.push_back(s);
            const std::size_t index = seen_.size() - 1;
            QObject::connect(box, &QMessageBox::buttonClicked, box,
                             [this, box, index](QAbstractButton *b) {
                                 seen_[index].clicked = box->standardButton(b);
                             });
        }
        if (!returnSent_ && box->isActiveWindow()) {
            returnSent_ = true;
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        } else if (shownFor_.elapsed() > kWaitMs) {
            seen_.back().forced = true;
            box->done(QMessageBox::Cancel);
        }
    }

    QTimer timer_;
    QPointer<QMessageBox> box_;
    bool returnSent_ = false;
    QElapsedTimer shownFor_;
    std::vector<SeenBox> seen_;
};

} // namespace

class X11WindowTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entry_data();
    void entry();
    void keysThatAreNoCharacters_data();
    void keysThatAreNoCharacters();
    void paste_data();
    void paste();
    void tabCycle();
    void keysOnGo_data();
    void keysOnGo();
    void usableAfterErrorBox();
    void repeatedBoxesDrawTheSameImages();

  private:
    void checkBox(const SeenBox &box, const QString &fieldText);

    std::unique_ptr<TForm1> form_;
    std::unique_ptr<BoxCloser> boxes_;
    QLineEdit *edit_ = nullptr;
    QLabel *root_ = nullptr;
    QLabel *remainder_ = nullptr;
    QPushButton *go_ = nullptr;
};

void X11WindowTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(TApplication::instance() != nullptr);
    QCOMPARE(TApplication::instance()->title(), QStringLiteral("x11_window_tests"));
}

void X11WindowTest::init()
{
    boxes_ = std::make_unique<BoxCloser>();
    form_ = std::make_unique<TForm1>();
    edit_ = form_->findChild<QLineEdit *>(QStringLiteral("numberEdit"));
    root_ = form_->findChild<QLabel *>(QStringLiteral("rootlabel"));
    remainder_ = form_->findChild<QLabel *>(QStringLiteral("remainderlabel"));
    go_ = form_->findChild<QPushButton *>(QStringLiteral("GoBtn"));
    QVERIFY(edit_ && root_ && remainder_ && go_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get(), kWaitMs));
    WAIT_COMPARE(QApplication::focusWidget(), edit_);
    // The window may be fitted to its frame only after mapping: clicks wait until it is in place.
    const QRect designed(1280, 112, 310, 230);
    const QRect placed(placeInside(designed, form_->screen()->availableGeometry()),
                       designed.size());
    WAIT_COMPARE(form_->frameGeometry(), placed);
}

void X11WindowTest::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    form_.reset();
    boxes_.reset();
}

void X11WindowTest::checkBox(const SeenBox &box, const QString &fieldText)
{
    QCOMPARE(box.text, invalidMessage(fieldText));
    QCOMPARE(box.title, QStringLiteral("x11_window_tests"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QVERIFY2(!box.forced, "the box did not close on Return");
    QCOMPARE(box.clicked, QMessageBox::Ok);
}

void X11WindowTest::entry_data()
{
    // Typed steps, then GO with the mouse: the field afterwards, and root and remainder, or
    // empty ones when GO must report the text as invalid.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("remainder");

    const auto row = [](const char *name, const QStringList &steps, const char *field,
                        const char *root, const char *remainder) {
        QTest::newRow(name) << steps << QString::fromUtf8(field) << QString::fromUtf8(root)
                            << QString::fromUtf8(remainder);
    };
    row("refused characters", {"type x0-12a3"}, "-123", "-4", "-59");
    row("capital hex digit", {"type $1fA"}, "$1f", "3", "4");
    row("blank", {"type 1 2"}, "12", "2", "4");
    row("plus", {"type +8"}, "8", "2", "0");
    row("zero first", {"type 05"}, "5", "1", "4");
    row("zero after minus", {"type -0"}, "-0", "0", "0");
    row("zero after dollar", {"type $0"}, "$0", "0", "0");
    row("zero in front", {"type 5", "key Home", "type 0"}, "05", "1", "4");
    row("backspace", {"type 123", "key BackSpace", "type 4"}, "124", "4", "60");
    row("tenth character", {"type 9999999999"}, "999999999", "999", "2997000");
    row("all bits", {"type $ffffffff"}, "$ffffffff", "-1", "0");
    row("largest negative with a root", {"type $c0000001"}, "$c0000001", "-1023", "-3142656");
    row("beyond the root range", {"type $40000000"}, "$40000000", "0", "1073741824");
    row("empty", {}, "0", "0", "0");
    row("digit over selected number", {"type 123", "key Tab Tab", "type -5"}, "5", "1", "4");

    row("minus alone", {"type -"}, "-", "", "");
    row("dollar alone", {"type $"}, "$", "", "");
    row("minus behind digit", {"type -", "key Home", "type 5"}, "5-", "", "");
    row("letter over selected hex", {"type $1f", "key Tab Tab", "type a"}, "a", "", "");
}

void X11WindowTest::entry()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    QFETCH(QString, root);
    QFETCH(QString, remainder);

    QVERIFY(inputAll(steps));
    QVERIFY(click(go_, 1));
    if (root.isEmpty()) {
        WAIT_VERIFY(boxes_->seen().size() == 1 && !boxes_->boxOpen());
        checkBox(boxes_->seen().front(), field);
    } else {
        WAIT_COMPARE(root_->text(), root);
        QVERIFY(boxes_->seen().empty());
    }
    QCOMPARE(remainder_->text(), remainder);
    QCOMPARE(root_->text(), root);
    QCOMPARE(edit_->text(), field);
}

void X11WindowTest::keysThatAreNoCharacters_data()
{
    // After typing 123 into the field: the keys, then a typed 4 that shows they were handled.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("field");

    const auto row = [](const char *name, const char *keys, const char *field) {
        QTest::newRow(name) << QString::fromUtf8(keys) << QString::fromUtf8(field);
    };
    row("Ctrl+V pastes nothing", "ctrl+v", "1234");
    row("Ctrl+A selects nothing", "ctrl+a", "1234");
    row("Ctrl+Z undoes nothing", "ctrl+z", "1234");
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
    WAIT_COMPARE(edit_->text(), field);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("77"));
    QCOMPARE(QApplication::focusWidget(), edit_);
}

void X11WindowTest::paste_data()
{
    // Text that arrives without typing passes no filter; the field's length limit still holds.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("field");

    const auto row = [](const char *name, const char *how, const char *pasted, const char *field) {
        QTest::newRow(name) << QString::fromUtf8(how) << QString::fromUtf8(pasted)
                            << QString::fromUtf8(field);
    };
    row("menu", "menu", "x-1 $", "x-1 $");
    row("menu, 12 characters", "menu", "123456789012", "123456789");
    row("Shift+Insert", "shift+Insert", "x-1 $", "x-1 $");
    row("Shift+Insert, 12 characters", "shift+Insert", "-12345678901", "-12345678");
    row("middle button", "middle", "$-Zz", "$-Zz");
}

void X11WindowTest::paste()
{
    QFETCH(QString, how);
    QFETCH(QString, pasted);
    QFETCH(QString, field);

    const bool middle = how == QLatin1String("middle");
    QVERIFY(ownSelection(middle ? QClipboard::Selection : QClipboard::Clipboard, pasted));
    if (middle) {
        QVERIFY(click(edit_, 2));
    } else if (how == QLatin1String("menu")) {
        QVERIFY(click(edit_, 3));
        QMenu *menu = nullptr;
        WAIT_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(menu, kWaitMs));
        QAction *pasteAction = nullptr;
        for (QAction *a : menu->actions())
            if (a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) ==
                QLatin1String("Paste"))
                pasteAction = a;
        QVERIFY(pasteAction != nullptr);
        QVERIFY(pasteAction->isEnabled());
        QVERIFY(click(menu, 1, menu->actionGeometry(pasteAction).center()));
    } else {
        QVERIFY(input(QStringLiteral("key ") + how));
    }
    WAIT_COMPARE(edit_->text(), field);
    WAIT_VERIFY(QApplication::activePopupWidget() == nullptr);
}

void X11WindowTest::tabCycle()
{
    struct Step {
        const char *key;
        QWidget *focus;
    };
    const Step steps[] = {{"Tab", go_}, {"Tab", edit_}, {"shift+Tab", go_}, {"shift+Tab", edit_}};

    QVERIFY(input(QStringLiteral("type 123")));
    WAIT_COMPARE(edit_->text(), QStringLiteral("123"));
    for (const Step &s : steps) {
        QVERIFY(input(QStringLiteral("key ") + QLatin1String(s.key)));
        WAIT_COMPARE(QApplication::focusWidget(), s.focus);
        if (s.focus == edit_ && QLatin1String(s.key) == QLatin1String("Tab"))
            QCOMPARE(edit_->selectedText(), QStringLiteral("123"));
    }
    QCOMPARE(edit_->text(), QStringLiteral("123"));
    QVERIFY(root_->text().isEmpty());
}

void X11WindowTest::keysOnGo_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("onGo");
    QTest::addColumn<bool>("runs");

    QTest::newRow("Return on GO") << "Return" << true << true;
    QTest::newRow("keypad Enter on GO") << "KP_Enter" << true << true;
    QTest::newRow("Space on GO") << "space" << true << true;
    QTest::newRow("Escape on GO") << "Escape" << true << false;
    QTest::newRow("Return in the field") << "Return" << false << false;
    QTest::newRow("keypad Enter in the field") << "KP_Enter" << false << false;
}

void X11WindowTest::keysOnGo()
{
    QFETCH(QString, key);
    QFETCH(bool, onGo);
    QFETCH(bool, runs);

    QVERIFY(input(QStringLiteral("type 27")));
    WAIT_COMPARE(edit_->text(), QStringLiteral("27"));
    if (onGo) {
        QVERIFY(input(QStringLiteral("key Tab")));
        WAIT_COMPARE(QApplication::focusWidget(), go_);
    }
    // Tab after the key moves the focus once the key has been handled.
    QVERIFY(input(QStringLiteral("key ") + key + QStringLiteral(" Tab")));
    WAIT_COMPARE(QApplication::focusWidget(), onGo ? static_cast<QWidget *>(edit_) : go_);
    QCOMPARE(root_->text(), runs ? QStringLiteral("3") : QString());
    QCOMPARE(remainder_->text(), runs ? QStringLiteral("0") : QString());
    QCOMPARE(edit_->text(), QStringLiteral("27"));
    QVERIFY(boxes_->seen().empty());
}

void X11WindowTest::usableAfterErrorBox()
{
    QVERIFY(input(QStringLiteral("type 27")));
    QVERIFY(click(go_, 1));
    WAIT_COMPARE(root_->text(), QStringLiteral("3"));

    // Space on GO raises the box from within a key release; Return closes it.
    QVERIFY(inputAll({QStringLiteral("key Tab BackSpace"), QStringLiteral("type -"),
                      QStringLiteral("key Home"), QStringLiteral("type 5"),
                      QStringLiteral("key Tab space")}));
    WAIT_VERIFY(boxes_->seen().size() == 1 && !boxes_->boxOpen());
    checkBox(boxes_->seen().front(), QStringLiteral("5-"));
    QCOMPARE(edit_->text(), QStringLiteral("5-"));
    QCOMPARE(root_->text(), QStringLiteral("3"));
    QCOMPARE(remainder_->text(), QStringLiteral("0"));

    WAIT_VERIFY(form_->isActiveWindow());
    WAIT_COMPARE(QApplication::focusWidget(), go_);
    QVERIFY(inputAll({QStringLiteral("key Tab"), QStringLiteral("type 64")}));
    WAIT_COMPARE(edit_->text(), QStringLiteral("64"));
    QVERIFY(click(go_, 1));
    WAIT_COMPARE(root_->text(), QStringLiteral("4"));
    QCOMPARE(remainder_->text(), QStringLiteral("0"));
    QCOMPARE(boxes_->seen().size(), std::size_t(1));
}

// A box shown again draws the images it drew before, so that none is cached again under a new key.
void X11WindowTest::repeatedBoxesDrawTheSameImages()
{
    QVERIFY(input(QStringLiteral("type -")));
    WAIT_COMPARE(edit_->text(), QStringLiteral("-"));
    for (std::size_t shown = 1; shown <= 3; ++shown) {
        QVERIFY(click(go_, 1));
        WAIT_VERIFY(boxes_->seen().size() == shown && !boxes_->boxOpen());
        checkBox(boxes_->seen().back(), QStringLiteral("-"));
    }
    const SeenBox &first = boxes_->seen().front();
    for (const SeenBox &box : boxes_->seen()) {
        QCOMPARE(box.iconImage, first.iconImage);
        QCOMPARE(box.okImage, first.okImage);
    }
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    X11WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "X11WindowTest.moc"
