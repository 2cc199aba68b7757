// GO on every kind of field text: the root and remainder, or the error box and the window
// usable after it.
#include "arith/IntCubeRoot.h"
#include "convert/IntegerText.h"
#include "forms/Controls.h"
#include "tests/support/WindowSupport.h"
#include "tests/window/OffscreenSuite.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

using namespace support;
using support::BoxWatcher;
using support::SeenBox;

// Puts a text into the field, clicks GO and compares the field, the two result labels and the
// message boxes with what that text calls for. The table rows carry fixed results; the random test
// asks parseInteger and IntCubeRoot for the expected ones, so it shows that the window agrees with
// them, while the table pins the numbers themselves. In both, a BoxWatcher must be in place before
// the click, since it records a box and clicks its OK. A refused text must leave both results as
// they were.
class WindowGoTest : public offscreen::OffscreenSuite
{
    Q_OBJECT

  private slots:
    void go_data();
    void go();
    void randomTexts();

  private:
    void checkUsableAfterBox();
};

// An empty root marks a text that must be refused. go() chooses its branch by that alone, so a
// valid row needs a root even where it is 0.
void WindowGoTest::go_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("remainder");

    const auto valid = [](const char *text, const char *root, const char *remainder) {
        QTest::newRow(text) << text << text << root << remainder;
    };
    const auto invalid = [](const char *name, const QString &text) {
        QTest::newRow(name) << text << text << QString() << QString();
    };

    QTest::newRow("empty") << ""
                           << "0"
                           << "0"
                           << "0";
    valid("27", "3", "0");
    valid("28", "3", "1");
    // The root is cut toward zero and the remainder keeps the number's sign: -9 is -2 cubed, which
    // is -8, and -1.
    valid("-9", "-2", "-1");
    valid("999999999", "999", "2997000");
    valid("-99999999", "-464", "-102655");
    valid("-0", "0", "0");
    valid("05", "1", "4");
    valid("$0", "0", "0");
    valid("$ff", "6", "39");
    // Eight hexadecimal digits are read as a signed 32-bit number, so this one is -1.
    valid("$ffffffff", "-1", "0");
    valid("$3fffffff", "1023", "3142656");
    // 1073741824 is 1024 cubed, yet from there up, and from its negative down, the rows expect
    // root 0 and the whole number as remainder. One below it still gives 1023, with 1073741823 -
    // 1070599167 = 3142656 left.
    valid("$40000000", "0", "1073741824");
    valid("$7fffffff", "0", "2147483647");
    valid("$80000000", "0", "-2147483648");
    valid("$c0000000", "0", "-1073741824");
    valid("$c0000001", "-1023", "-3142656");
    invalid("-", QStringLiteral("-"));
    invalid("$", QStringLiteral("$"));
    invalid("12a", QStringLiteral("12a"));
    invalid("5-", QStringLiteral("5-"));
    invalid("a", QStringLiteral("a"));
    invalid("markup", QStringLiteral("<b>1</b>"));
    invalid("non-ASCII", QStringLiteral("1\u00e9\u20ac"));
}

void WindowGoTest::go()
{
    QFETCH(QString, text);
    QFETCH(QString, fieldAfter);
    QFETCH(QString, root);
    QFETCH(QString, remainder);
    const bool valid = !root.isEmpty();

    edit_->setText(text);
    // No valid row expects 7 or 8, so a label that GO left unset shows, as does one changed on a
    // refused text.
    root_->setText(QStringLiteral("7"));
    remainder_->setText(QStringLiteral("8"));
    std::vector<SeenBox> seen;
    {
        BoxWatcher watch(10, offscreen::clickOk());
        QTest::mouseClick(go_, Qt::LeftButton);
        // Taken out here, as the watcher ends with the block.
        seen = watch.seen();
    }
    QCOMPARE(edit_->text(), fieldAfter);
    if (valid) {
        QVERIFY(seen.empty());
        QCOMPARE(root_->text(), root);
        QCOMPARE(remainder_->text(), remainder);
        return;
    }

    // A failed QCOMPARE returns from the test, so front() is reached only with a box there.
    QCOMPARE(seen.size(), std::size_t(1));
    const SeenBox &box = seen.front();
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.text, invalidMessage(text));
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.title, TApplication::instance()->title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons.size(), 1);
    QVERIFY(box.buttons.contains(QMessageBox::Ok));
    QCOMPARE(root_->text(), QStringLiteral("7"));
    QCOMPARE(remainder_->text(), QStringLiteral("8"));
    // Stays last: a check that fails in the helper returns from the helper alone, and steps after
    // this call would still run.
    checkUsableAfterBox();
}

// The window takes keys and runs GO again once the box is gone.
void WindowGoTest::checkUsableAfterBox()
{
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Offscreen, closing a window activates none; a window manager would return to this one.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), go_);
    // Tab from GO selects the refused text, so the 8 replaces it, and the x must not get in. Tab
    // and Space then press GO: 8 gives root 2, remainder 0.
    type({kTab, typed('x'), typed('8'), kTab, kSpace});
    QCOMPARE(edit_->text(), QStringLiteral("8"));
    QCOMPARE(root_->text(), QStringLiteral("2"));
    QCOMPARE(remainder_->text(), QStringLiteral("0"));
}

void WindowGoTest::randomTexts()
{
    const QString alphabet = QStringLiteral("0123456789-+$xX abcdefABCDEFgz.\u00e9\u20ac\u4e2d");
    const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
    const QString prefixes[] = {QStringLiteral("$"), QStringLiteral("x"), QStringLiteral("X"),
                                QStringLiteral("0x"), QStringLiteral("0X")};
    std::mt19937 rng(20240611);
    // Gives 0 to n - 1. n must be above 0, as it divides.
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const auto draw = [&](const QString &from, int count) {
        QString s;
        for (int i = 0; i < count; ++i)
            s += from.at(pick(int(from.size())));
        return s;
    };

    // Decimal-like, hexadecimal-like and arbitrary texts, each a third of the time.
    const auto randomText = [&] {
        QString s;
        switch (pick(3)) {
        case 0:
            s = QString(pick(3), QLatin1Char(' ')) + draw(QStringLiteral("-+"), pick(2)) +
                draw(QStringLiteral("0123456789"), pick(10));
            break;
        case 1:
            // At most 1 + 2 + 8 = 11 characters: "-0x" with eight digits loses the last two in the
            // cut below.
            s = draw(QStringLiteral("-"), pick(2)) + prefixes[pick(5)] + draw(hexDigits, pick(9));
            break;
        default:
            s = draw(alphabet, pick(10));
            break;
        }
        // Nine is the field's maxLength. The characters drawn from are one UTF-16 unit each, so
        // the cut splits none.
        return s.left(9);
    };

    int validCount = 0;
    int invalidCount = 0;
    // One watcher serves all rounds, so each round compares the number of boxes with that before
    // its click.
    BoxWatcher watch(0, offscreen::clickOk());
    for (int i = 0; i < 3000; ++i) {
        edit_->setText(randomText());
        const QString text = edit_->text();
        const QString rootBefore = root_->text();
        const QString remainderBefore = remainder_->text();
        const std::size_t boxesBefore = watch.seen().size();

        // GO takes an empty field as 0, so the parser is given 0 too. The named array keeps the
        // bytes alive for the string_view.
        const QByteArray utf8 = (text.isEmpty() ? QStringLiteral("0") : text).toUtf8();
        bool valid = true;
        std::int32_t n = 0;
        try {
            n = parseInteger(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        } catch (const EConvertError &) {
            valid = false;
        }

        QTest::mouseClick(go_, Qt::LeftButton);
        const QByteArray shown = "text \"" + text.toUtf8() + '"';
        if (valid) {
            ++validCount;
            std::int32_t remainder = 0;
            const std::int16_t root = IntCubeRoot(n, remainder);
            QVERIFY2(watch.seen().size() == boxesBefore, shown.constData());
            QCOMPARE(root_->text(), QString::number(root));
            QCOMPARE(remainder_->text(), QString::number(remainder));
            QCOMPARE(edit_->text(), text.isEmpty() ? QStringLiteral("0") : text);
        } else {
            ++invalidCount;
            QVERIFY2(watch.seen().size() == boxesBefore + 1, shown.constData());
            QCOMPARE(watch.seen().back().text, invalidMessage(text));
            QCOMPARE(root_->text(), rootBefore);
            QCOMPARE(remainder_->text(), remainderBefore);
            QCOMPARE(edit_->text(), text);
        }
    }
    // Keeps the test from passing with one branch hardly run, should the random texts or the
    // parser change.
    QVERIFY2(validCount >= 500 && invalidCount >= 500,
             qPrintable(QStringLiteral("%1 valid, %2 invalid").arg(validCount).arg(invalidCount)));
}

WINDOW_SUITE(Go);

#include "WindowGoTest.moc"
