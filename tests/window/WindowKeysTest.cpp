// The focus going round between the field and GO, and the keys that press GO.
#include "forms/Controls.h"
#include "tests/support/WindowSupport.h"
#include "tests/window/OffscreenSuite.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace support;

// Sends key strokes to the window and checks where the focus goes and whether GO has run, which it
// reads from the result labels. The tests count on the field having the focus at the start and on
// empty labels, so a stroke sent without a Tab before it goes to the field.
class WindowKeysTest : public offscreen::OffscreenSuite
{
    Q_OBJECT

  private slots:
    void tabCycle_data();
    void tabCycle();
    void keysOnGo_data();
    void keysOnGo();
};

void WindowKeysTest::tabCycle_data()
{
    QTest::addColumn<Stroke>("stroke");
    QTest::newRow("Tab") << kTab;
    QTest::newRow("Shift+Tab") << kBacktab;
}

// With two stops, Tab and Shift+Tab both lead to the other control, so one body serves both rows.
// Coming back to the field selects its whole text, so that typing replaces it.
void WindowKeysTest::tabCycle()
{
    QFETCH(Stroke, stroke);
    edit_->setText(QStringLiteral("12"));
    for (int round = 0; round < 2; ++round) {
        type({stroke});
        QCOMPARE(QApplication::focusWidget(), go_);
        type({stroke});
        QCOMPARE(QApplication::focusWidget(), edit_);
        QCOMPARE(edit_->selectedText(), QStringLiteral("12"));
    }
}

void WindowKeysTest::keysOnGo_data()
{
    QTest::addColumn<bool>("onGo");
    QTest::addColumn<Stroke>("stroke");
    QTest::addColumn<bool>("runsGo");

    QTest::newRow("Return on GO") << true << kReturn << true;
    QTest::newRow("keypad Enter on GO") << true << kEnter << true;
    QTest::newRow("Space on GO") << true << kSpace << true;
    QTest::newRow("Escape on GO") << true << kEscape << false;
    QTest::newRow("Return in the field") << false << kReturn << false;
    QTest::newRow("keypad Enter in the field") << false << kEnter << false;
    QTest::newRow("Escape in the field") << false << kEscape << false;
}

void WindowKeysTest::keysOnGo()
{
    QFETCH(bool, onGo);
    QFETCH(Stroke, stroke);
    QFETCH(bool, runsGo);

    // A run shows in both labels: 27 gives 3 and 0, and 0 differs from the empty text before it.
    edit_->setText(QStringLiteral("27"));
    if (onGo)
        type({kTab});
    QCOMPARE(QApplication::focusWidget(), onGo ? static_cast<QWidget *>(go_) : edit_);

    type({stroke});
    QCOMPARE(root_->text(), runsGo ? QStringLiteral("3") : QString());
    QCOMPARE(remainder_->text(), runsGo ? QStringLiteral("0") : QString());
    QCOMPARE(edit_->text(), QStringLiteral("27"));
    // Escape must not close the window, as it would a dialog.
    QVERIFY(form_->isVisible());
}

WINDOW_SUITE(Keys);

#include "WindowKeysTest.moc"
