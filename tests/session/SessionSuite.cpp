#include "tests/session/SessionSuite.h"

#include "forms/Application.h"
#include "forms/Controls.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextLayout>
#include <QWindow>

namespace session
{

using support::invalidMessage;

bool run(const QString &program, const QStringList &args, const QByteArray &input,
         QByteArray *output)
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
    if (output != nullptr)
        *output = p.readAllStandardOutput();
    return true;
}

namespace
{

// Returns whether box lies on its screen (fits it, on Wayland) and its label shows all of its text:
// laid out as the label wraps it, no line is wider than the label and all lines fit in its height,
// give or take the fraction of a pixel that the label's whole pixels round away.
bool textWhole(const QMessageBox *box)
{
    const QLabel *label = support::messageLabel(*box);
    // On Wayland the compositor places windows and Qt does not know where: there the box must fit.
    const QRect screen = box->screen()->geometry();
    const QRect frame = box->frameGeometry();
    const bool onScreen = QGuiApplication::platformName() == QLatin1String("wayland")
                              ? frame.width() <= screen.width() && frame.height() <= screen.height()
                              : screen.contains(frame);
    if (label == nullptr || !onScreen)
        return false;
    const QRect room = label->contentsRect();
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    qreal height = 0;
    bool fits = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        fits = fits && line.naturalTextWidth() <= room.width() + 1;
        height += line.height();
    }
    layout.endLayout();
    return fits && height <= room.height() + 1;
}

} // namespace

bool SessionSuite::inputAll(const QStringList &steps)
{
    for (const QString &step : steps)
        if (!input(step))
            return false;
    return true;
}

void SessionSuite::setUpWindow()
{
    QApplication::setQuitOnLastWindowClosed(false);
    boxes_ = std::make_unique<support::BoxWatcher>(
        50,
        [this](QMessageBox &box, support::SeenBox &seen) {
            seen.textWhole = textWhole(&box);
            input(QStringLiteral("key Return"));
        },
        [](const QMessageBox &box) { return box.isActiveWindow(); }, kWaitMs);
    QVERIFY(makeWindow());
    form_->show();
    // Not every platform tells Qt that it can activate windows; every one reports activation.
    if (!QTest::qWaitForWindowExposed(form_.get(), kWaitMs)) {
        // Where Qt has the window, and whether Qt takes it as shown, to tell why.
        QFAIL(qPrintable(QStringLiteral("the window was not exposed: %1 at %2 on the screen %3")
                             .arg(form_->windowHandle()->isVisible() ? QStringLiteral("shown")
                                                                     : QStringLiteral("not shown"),
                                  support::rectText(form_->frameGeometry()),
                                  support::rectText(form_->screen()->geometry()))));
    }
    WAIT_VERIFY(form_->isActiveWindow());
    WAIT_COMPARE(QApplication::focusWidget(), edit_);
}

void SessionSuite::tearDownWindow()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    form_.reset();
    boxes_.reset();
}

void SessionSuite::checkBox(const support::SeenBox &box, const QString &fieldText)
{
    QCOMPARE(box.text, invalidMessage(fieldText));
    QCOMPARE(box.title, TApplication::instance()->title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QVERIFY2(!box.fixedPitch, "the box's text is set in a monospace face");
    QVERIFY2(box.textWhole, "the box does not show its text whole");
    QVERIFY2(!box.forced, "the box did not close on Return");
    QCOMPARE(box.clicked, QMessageBox::Ok);
}

void SessionSuite::entry_data()
{
    // Typed steps, then GO: the field afterwards, and root and remainder, or empty ones when GO
    // must report the text as invalid.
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

void SessionSuite::entry()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    QFETCH(QString, root);
    QFETCH(QString, remainder);

    QVERIFY(inputAll(steps));
    QVERIFY(pressGo());
    if (root.isEmpty()) {
        WAIT_VERIFY(boxes_->closed(1));
        checkBox(boxes_->seen().front(), field);
    } else {
        WAIT_COMPARE(root_->text(), root);
        QVERIFY(boxes_->seen().empty());
    }
    QCOMPARE(remainder_->text(), remainder);
    QCOMPARE(root_->text(), root);
    QCOMPARE(edit_->text(), field);
}

void SessionSuite::tabCycle()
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

void SessionSuite::keysOnGo_data()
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

void SessionSuite::keysOnGo()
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

void SessionSuite::pasteWhole_data()
{
    // Typed first, then pasted with Shift+Insert: the field afterwards. A paste that would not
    // fit is refused whole.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("field");

    const auto row = [](const char *name, const char *typed, const char *pasted,
                        const char *field) {
        QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromUtf8(pasted)
                            << QString::fromUtf8(field);
    };
    row("fits exactly", "", "123456789", "123456789");
    row("fits after typed text", "12", "3456789", "123456789");
    row("largest hex number, written long", "", "0x7fffffff", "");
    row("largest number", "", "2147483647", "");
    row("too long after typed text", "12", "34567890", "12");
    row("would cut an emoji", "", "12345678\xf0\x9f\x98\x80", "");
}

void SessionSuite::pasteWhole()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, field);

    TEdit *edit = edit_;
    QSignalSpy refusals(edit, &TEdit::insertRefused);
    // The field's colour by its right edge, away from text and cursor: a refusal shows there,
    // bell or none, and goes again.
    const auto look = [edit] {
        const QImage image = edit->grab().toImage();
        return image.pixelColor(QPoint(edit->width() - 5, edit->height() / 2) *
                                image.devicePixelRatio());
    };
    QColor atRefusal;
    connect(edit, &TEdit::insertRefused, edit, [&] { atRefusal = look(); });
    QVERIFY(ownClipboard(pasted));
    if (!typed.isEmpty()) {
        QVERIFY(input(QStringLiteral("type ") + typed));
        WAIT_COMPARE(edit_->text(), typed);
    }
    const QColor plain = look();
    QVERIFY(input(QStringLiteral("key shift+Insert")));
    if (field == typed) {
        WAIT_COMPARE(refusals.count(), 1);
        QVERIFY2(atRefusal != plain, "the refusal does not show on the field");
        WAIT_COMPARE(look(), plain);
    } else {
        WAIT_COMPARE(edit_->text(), field);
    }
    // A key typed after the paste shows that it was handled.
    QVERIFY(input(QStringLiteral("key BackSpace")));
    WAIT_COMPARE(edit_->text(), field.chopped(field.isEmpty() ? 0 : 1));
    QCOMPARE(refusals.count(), field == typed ? 1 : 0);
}

void SessionSuite::pastedTextInBox_data()
{
    // Pasted into the empty field, then GO: the box's text.
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("box");

    QTest::newRow("zero width space")
        << QStringLiteral("1\u200b2") << invalidMessage(QStringLiteral("1\u2039ZWSP\u203a2"));
    QTest::newRow("a stand-in written out")
        << QStringLiteral("1\u2039ZWSP\u203a2")
        << invalidMessage(QStringLiteral("1\u2039U+2039\u203aZWSP\u2039U+203A\u203a2"));
    QTest::newRow("right-to-left override")
        << QStringLiteral("\u202e27") << invalidMessage(QStringLiteral("\u2039RLO\u203a27"));
    // The longest run of stand-ins that fits in the field: wrapped between them where the screen
    // is narrow.
    QTest::newRow("nine zero width spaces")
        << QString(9, QChar(u'\u200b'))
        << invalidMessage(
               QStringList(9, QStringLiteral("\u2039ZWSP\u203a")).join(QChar(u'\u200b')));
    QTest::newRow("C1 control") << QStringLiteral("1\u009b")
                                << invalidMessage(QStringLiteral("1\u2039CSI\u203a"));
    QTest::newRow("Hebrew") << QStringLiteral("\u05d0-1")
                            << support::isolatedInvalidMessage(QStringLiteral("\u05d0-1"));
}

void SessionSuite::pastedTextInBox()
{
    QFETCH(QString, pasted);
    QFETCH(QString, box);

    QVERIFY(ownClipboard(pasted));
    QVERIFY(input(QStringLiteral("key shift+Insert")));
    WAIT_COMPARE(edit_->text(), pasted);
    QVERIFY(pressGo());
    WAIT_VERIFY(boxes_->closed(1));
    QVERIFY2(boxes_->seen().front().textWhole, "the box does not show its text whole");
    QCOMPARE(boxes_->seen().front().text, box);
    QVERIFY2(!boxes_->seen().front().forced, "the box did not close on Return");
    QCOMPARE(edit_->text(), pasted);
}

void SessionSuite::contextMenuKeys_data()
{
    // An action of the field's context menu, and the key it names with the session's own key
    // bindings: the plainest that the typing filter lets through, or none. The menu is set in a
    // proportional face, as the window is.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");

    const auto native = [](const char *key) {
        return QKeySequence(QLatin1String(key)).toString(QKeySequence::NativeText);
    };
    QTest::newRow("Paste") << "Paste" << native("Shift+Ins");
    QTest::newRow("Copy") << "Copy" << native("Ctrl+Ins");
    QTest::newRow("Cut") << "Cut" << native("Shift+Del");
    QTest::newRow("Undo") << "Undo" << QString();
}

void SessionSuite::contextMenuKeys()
{
    QFETCH(QString, action);
    QFETCH(QString, key);

    QMenu *menu = support::openContextMenu(edit_);
    QVERIFY(menu != nullptr);
    const bool fixedPitch = QFontInfo(menu->font()).fixedPitch();
    const QAction *a = support::menuAction(*menu, action);
    const QString shown = a != nullptr ? support::actionKey(*a) : QStringLiteral("(no action)");
    menu->close();
    QCOMPARE(shown, key);
    QVERIFY2(!fixedPitch, "the menu is set in a monospace face");
}

void SessionSuite::closeRequestWhileErrorBox()
{
    QVERIFY(input(QStringLiteral("type 27")));
    QVERIFY(pressGo());
    WAIT_COMPARE(root_->text(), QStringLiteral("3"));

    // While the box for a lone minus is open, the window is asked to close; it must stay.
    bool arrived = false;
    bool stayed = false;
    boxes_->whileOpen([&](QMessageBox *box) {
        const int before = closeRequestsSeen();
        if (!requestClose() ||
            !QTest::qWaitFor([&] { return closeRequestsSeen() > before; }, kWaitMs))
            return;
        arrived = true;
        QCoreApplication::processEvents();
        stayed = form_->isVisible() && QApplication::activeModalWidget() == box;
    });
    QVERIFY(inputAll({QStringLiteral("key Tab BackSpace"), QStringLiteral("type -")}));
    QVERIFY(pressGo());
    WAIT_VERIFY(boxes_->closed(1));
    QVERIFY2(arrived, "the close request did not reach the program");
    QVERIFY2(stayed, "the window did not stay while the box was open");
    checkBox(boxes_->seen().front(), QStringLiteral("-"));
    QVERIFY(form_->isVisible());
    QCOMPARE(edit_->text(), QStringLiteral("-"));
    QCOMPARE(root_->text(), QStringLiteral("3"));
    QCOMPARE(remainder_->text(), QStringLiteral("0"));

    // After OK everything works as before, closing too.
    WAIT_VERIFY(form_->isActiveWindow());
    WAIT_COMPARE(QApplication::focusWidget(), go_);
    QVERIFY(inputAll({QStringLiteral("key Tab BackSpace"), QStringLiteral("type 64")}));
    WAIT_COMPARE(edit_->text(), QStringLiteral("64"));
    QVERIFY(pressGo());
    WAIT_COMPARE(root_->text(), QStringLiteral("4"));
    QVERIFY(requestClose());
    WAIT_VERIFY(!form_->isVisible());
    QCOMPARE(boxes_->seen().size(), std::size_t(1));
}

// A box shown again draws the images it drew before, so that none is cached again under a new key.
void SessionSuite::repeatedBoxesDrawTheSameImages()
{
    QVERIFY(input(QStringLiteral("type -")));
    WAIT_COMPARE(edit_->text(), QStringLiteral("-"));
    for (std::size_t shown = 1; shown <= 3; ++shown) {
        QVERIFY(pressGo());
        WAIT_VERIFY(boxes_->closed(shown));
        checkBox(boxes_->seen().back(), QStringLiteral("-"));
        // OK gives the focus back to GO; the next press starts from the field again.
        WAIT_COMPARE(QApplication::focusWidget(), go_);
        QVERIFY(input(QStringLiteral("key shift+Tab")));
        WAIT_COMPARE(QApplication::focusWidget(), edit_);
    }
    const support::SeenBox &first = boxes_->seen().front();
    for (const support::SeenBox &box : boxes_->seen()) {
        QCOMPARE(box.iconImage, first.iconImage);
        QCOMPARE(box.okImage, first.okImage);
    }
}

} // namespace session
