/*
 * Sets up and takes down the window around each test case, and closes the error box once its label
 * has been examined. Qt Test calls initTestCase and cleanupTestCase once per suite, which install
 * and remove a message filter, and init and cleanup around each case. The step that clickOk
 * returns runs later, when it is handed an open box.
 */
#include "tests/window/OffscreenSuite.h"

#include "forms/Application.h"
#include "forms/Controls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace offscreen
{

support::BoxWatcher::Close clickOk(const QString &reference)
{
    // Captures the reference by value, since the step outlives this call and the default argument
    // is a temporary.
    return [reference](QMessageBox &box, support::SeenBox &s) {
        if (QLabel *label = support::messageLabel(box)) {
            if (!reference.isNull()) {
                // Grabbed before setText replaces the text; the focus and drag checks below then
                // see the reference.
                s.label = label->grab().toImage();
                label->setText(reference);
                s.reference = label->grab().toImage();
            }
            if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label))
                s.labelFocusable = a->state().focusable;
            // A drag across the whole label, as a user selects its text.
            const int y = label->height() / 2;
            // Both ends stay inside the label: at width 100 the drag runs from x = 1 to 98.
            QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, y));
            QTest::mouseMove(label, QPoint(label->width() - 2, y));
            QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 2, y));
            s.labelSelectedByDrag = label->hasSelectedText();
        }
        QAbstractButton *ok = box.button(QMessageBox::Ok);
        // value(0) gives null for a box without buttons, which is then rejected.
        if (QAbstractButton *b = ok ? ok : box.buttons().value(0))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            box.reject();
    };
}

namespace
{

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says this for every fixed-size dialog; it says nothing about the program.
void dropSizeHintNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    previousHandler(type, context, message);
}

} // namespace

void OffscreenSuite::initTestCase()
{
    previousHandler = qInstallMessageHandler(dropSizeHintNotice);
    QVERIFY(TApplication::instance() != nullptr);
    QCOMPARE(TApplication::instance()->title(), QStringLiteral("window_tests"));
}

void OffscreenSuite::cleanupTestCase()
{
    // Were the filter left installed, a later initTestCase would save it as its own
    // previousHandler, and it would call itself endlessly.
    qInstallMessageHandler(previousHandler);
}

void OffscreenSuite::init()
{
    QVERIFY(makeWindow());
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // The clipboard outlives the form, so each case sets it anew.
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
}

void OffscreenSuite::cleanup()
{
    form_.reset();
}

void OffscreenSuite::type(const support::Strokes &strokes)
{
    // windowHandle() is null until the window is created, which show() in init sees to.
    support::send(form_->windowHandle(), strokes);
}

} // namespace offscreen

// The meta-object code, compiled here rather than in a unit of its own.
#include "moc_OffscreenSuite.cpp"
