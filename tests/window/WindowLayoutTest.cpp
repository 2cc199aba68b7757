// The window as it opens: its controls, their fonts and frames, its own properties and its place
// on the screen.
#include "forms/Controls.h"
#include "tests/support/WindowSupport.h"
#include "tests/window/OffscreenSuite.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>

using namespace support;

// Compares the window, just opened and not yet used, with its design: the start state, each
// control's class, font, text and place, the frames of the results, the window's flags and its
// position. Controls are looked up by object name among the form's children, so renaming one fails
// its row. Sizes are in pixels, and so are the fonts, which keeps them independent of the screen's
// resolution in dots per inch.
class WindowLayoutTest : public offscreen::OffscreenSuite
{
    Q_OBJECT

  private slots:
    void opensReady();
    void controls_data();
    void controls();
    void resultLabels_data();
    void resultLabels();
    void windowProperties();
    void placedInsideScreen();
};

// Other tests build on this state: those for the keys type without focusing the field first, and
// expect empty results where GO has not run.
void WindowLayoutTest::opensReady()
{
    QCOMPARE(QApplication::focusWidget(), edit_);
    QVERIFY(edit_->text().isEmpty());
    QVERIFY(root_->text().isEmpty());
    QVERIFY(remainder_->text().isEmpty());
}

// Geometry is relative to the form. Where growsToFit is true the width is a minimum and the rest
// is exact: "number" starts at (112, 8), is 18 high and at least 52 wide.
void WindowLayoutTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("growsToFit");

    const QString arial = QStringLiteral("Arial");
    const QString courier = QStringLiteral("Courier New");
    QTest::newRow("Label1") << "Label1"
                            << "QLabel" << QRect(112, 8, 52, 18) << arial << false << "number"
                            << true;
    QTest::newRow("numberEdit") << "numberEdit"
                                << "TEdit" << QRect(112, 32, 161, 26) << courier << true << ""
                                << false;
    QTest::newRow("Label2") << "Label2"
                            << "QLabel" << QRect(112, 72, 27, 18) << arial << false << "root"
                            << true;
    QTest::newRow("rootlabel") << "rootlabel"
                               << "QLabel" << QRect(112, 96, 161, 23) << courier << true << ""
                               << false;
    QTest::newRow("Label3") << "Label3"
                            << "QLabel" << QRect(112, 136, 71, 18) << arial << false << "remainder"
                            << true;
    QTest::newRow("remainderlabel")
        << "remainderlabel"
        << "QLabel" << QRect(112, 160, 161, 23) << courier << true << "" << false;
    QTest::newRow("GoBtn") << "GoBtn"
                           << "TButton" << QRect(16, 32, 75, 25) << arial << true << "GO" << false;
}

void WindowLayoutTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    QFETCH(bool, growsToFit);

    auto *w = form_->findChild<QWidget *>(name);
    QVERIFY(w != nullptr);
    QCOMPARE(w->parentWidget(), form_.get());
    // The meta-object names the object's actual class, so a subclass with its own Q_OBJECT in
    // place of a plain QLabel would fail here.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QCOMPARE(w->font().family(), family);
    QCOMPARE(w->font().pixelSize(), 16);
    QCOMPARE(w->font().bold(), bold);
    // Read as a Qt property, since labels, field and button share no base class with a text() of
    // its own.
    QCOMPARE(w->property("text").toString(), text);
    if (growsToFit) {
        QCOMPARE(w->pos(), geometry.topLeft());
        QCOMPARE(w->height(), geometry.height());
        QVERIFY2(w->width() >= geometry.width(), qPrintable(QString::number(w->width())));
        // Fonts differ between machines, so the text is measured in the font in use: a wider one
        // must widen the label, not cut its text.
        QVERIFY2(w->fontMetrics().horizontalAdvance(text) <= w->width(),
                 qPrintable(QString::number(w->width())));
    } else {
        QCOMPARE(w->geometry(), geometry);
    }
}

void WindowLayoutTest::resultLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("rootlabel") << "rootlabel";
    QTest::newRow("remainderlabel") << "remainderlabel";
}

void WindowLayoutTest::resultLabels()
{
    QFETCH(QString, name);
    auto *label = form_->findChild<QLabel *>(name);
    QVERIFY(label != nullptr);
    QCOMPARE(label->frameShadow(), QFrame::Sunken);
    // The shadow alone draws nothing; it needs a shape to show.
    QVERIFY(label->frameShape() != QFrame::NoFrame);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    // The mask drops the vertical part, which may be anything.
    QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // The longest result there is still fits inside the frame.
    const int room = label->contentsRect().width() - label->indent();
    // This is the remainder that GO shows for $80000000, eleven characters with the sign.
    QVERIFY2(label->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648")) <= room,
             qPrintable(QString::number(room)));
}

void WindowLayoutTest::windowProperties()
{
    QCOMPARE(form_->objectName(), QStringLiteral("Form1"));
    QCOMPARE(QString::fromLatin1(form_->metaObject()->className()), QStringLiteral("TForm1"));
    QCOMPARE(form_->windowTitle(), support::windowTitle());
    QCOMPARE(form_->font().family(), QStringLiteral("Arial"));
    QCOMPARE(form_->font().pixelSize(), 16);
    QVERIFY(!form_->font().bold());
    QCOMPARE(form_->windowType(), Qt::Window);
    // True only if neither flag is set: the window has a frame and is no fixed-size dialog.
    QVERIFY(!(form_->windowFlags() & (Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint)));
    // A fixed size would make the two equal, so this asks for a window that can be resized.
    QVERIFY(form_->minimumSize() != form_->maximumSize());

    QCOMPARE(edit_->maxLength(), 9);
    QVERIFY(edit_->focusPolicy() & Qt::TabFocus);
    QVERIFY(go_->focusPolicy() & Qt::TabFocus);
    // In a Qt dialog, Return typed elsewhere can press a default or auto-default button. GO must
    // be neither, as Return in the field runs nothing.
    QVERIFY(!go_->autoDefault());
    QVERIFY(!go_->isDefault());
}

void WindowLayoutTest::placedInsideScreen()
{
    // The framed window keeps its designed size and top; where it would reach past the screen's
    // right edge, as on the offscreen platform's 800x600, only its left edge moves to fit.
    const QRect area = form_->screen()->availableGeometry();
    // QRect::bottom() is the last row inside, one less than top plus height, hence the + 1. The
    // frame takes rows 112 to 341.
    QVERIFY2(area.top() <= 112 && area.bottom() + 1 >= 112 + 230,
             "the screen has no room for the window at its designed top");
    // On a screen 800 wide, right() is 799, so left is min(1280, 800 - 310) = 490. From a width of
    // 1590 on, the designed 1280 holds.
    const int left = std::min(1280, area.right() + 1 - 310);
    // Tried again until it holds or time runs out, since a window system may place the window and
    // report its frame only after it is shown.
    QTRY_COMPARE(form_->frameGeometry(), QRect(left, 112, 310, 230));
}

WINDOW_SUITE(Layout);

#include "WindowLayoutTest.moc"
