// Text that reaches the field whole, pasted or dropped, and the field's context menu.
#include "forms/Controls.h"
#include "tests/support/WindowSupport.h"
#include "tests/window/OffscreenSuite.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace support;

class WindowPasteTest : public offscreen::OffscreenSuite
{
    Q_OBJECT

  private slots:
    void insertWhole_data();
    void insertWhole();
    void contextMenu();
};

void WindowPasteTest::insertWhole_data()
{
    // The field's text, whether all of it is selected, how text arrives (a paste by Shift+Insert,
    // or a drop at the field's end), the text, then the field afterwards and whether the text was
    // refused.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("arrives");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("refused");

    const auto row = [](const char *name, const QString &before, bool selected, bool drop,
                        const QString &arrives, const QString &field) {
        QTest::newRow(name) << before << selected << drop << arrives << field << (field == before);
    };
    const QString emoji = QStringLiteral("\U0001f600"); // two UTF-16 units
    row("paste that fits exactly", {}, false, false, QStringLiteral("123456789"),
        QStringLiteral("123456789"));
    row("paste one too long", {}, false, false, QStringLiteral("0x7fffffff"), {});
    row("paste after text", QStringLiteral("12"), false, false, QStringLiteral("3456789"),
        QStringLiteral("123456789"));
    row("paste too long after text", QStringLiteral("12"), false, false, QStringLiteral("34567890"),
        QStringLiteral("12"));
    row("paste over the selection", QStringLiteral("123"), true, false, QStringLiteral("987654321"),
        QStringLiteral("987654321"));
    row("paste that fits with an emoji", {}, false, false, QStringLiteral("1234567") + emoji,
        QStringLiteral("1234567") + emoji);
    row("paste that would cut an emoji", {}, false, false, QStringLiteral("12345678") + emoji, {});
    row("drop that fits", QStringLiteral("12"), false, true, QStringLiteral("3456789"),
        QStringLiteral("123456789"));
    row("drop too long", QStringLiteral("12"), false, true, QStringLiteral("34567890"),
        QStringLiteral("12"));
    // A drop inserts at its point, the selection kept.
    row("drop too long beside the selection", QStringLiteral("123"), true, true,
        QStringLiteral("4567890"), QStringLiteral("123"));
}

// Text that arrives whole is taken whole or refused with a beep, never cut to the field's length.
void WindowPasteTest::insertWhole()
{
    QFETCH(QString, before);
    QFETCH(bool, selected);
    QFETCH(bool, drop);
    QFETCH(QString, arrives);
    QFETCH(QString, field);
    QFETCH(bool, refused);

    QSignalSpy refusals(edit_, &TEdit::insertRefused);
    edit_->setText(before);
    if (selected)
        edit_->selectAll();
    if (drop) {
        QMimeData data;
        data.setText(arrives);
        // As a drag that ends over the field's end delivers it.
        const QPoint at(edit_->width() - 2, edit_->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit_, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit_, &event);
    } else {
        QGuiApplication::clipboard()->setText(arrives);
        type({key(Qt::Key_Insert, Qt::ShiftModifier)});
    }
    QCOMPARE(edit_->text(), field);
    QCOMPARE(refusals.count(), refused ? 1 : 0);
}

// The context menu names no key that the typing filter refuses; its actions all work, Paste
// refusing what does not fit.
void WindowPasteTest::contextMenu()
{
    type(typing(QStringLiteral("123")));
    QGuiApplication::clipboard()->setText(QStringLiteral("4567890"));

    QMenu *menu = openContextMenu(edit_);
    QVERIFY(menu != nullptr);
    const auto keyOf = [](QKeySequence::StandardKey k) {
        return QKeySequence(k == QKeySequence::Paste  ? QStringLiteral("Shift+Ins")
                            : k == QKeySequence::Copy ? QStringLiteral("Ctrl+Ins")
                                                      : QStringLiteral("Shift+Del"))
            .toString(QKeySequence::NativeText);
    };
    const struct {
        const char *name;
        QString key;
    } expected[] = {{"Undo", {}},
                    {"Redo", {}},
                    {"Cut", keyOf(QKeySequence::Cut)},
                    {"Copy", keyOf(QKeySequence::Copy)},
                    {"Paste", keyOf(QKeySequence::Paste)},
                    {"Delete", {}},
                    {"Select All", {}}};
    for (const auto &e : expected) {
        QAction *a = menuAction(*menu, QLatin1String(e.name));
        QVERIFY2(a != nullptr, e.name);
        QCOMPARE(actionKey(*a), e.key);
    }

    QSignalSpy refusals(edit_, &TEdit::insertRefused);
    menuAction(*menu, QStringLiteral("Paste"))->trigger();
    menu->close();
    QCOMPARE(edit_->text(), QStringLiteral("123"));
    QCOMPARE(refusals.count(), 1);

    QGuiApplication::clipboard()->setText(QStringLiteral("456"));
    menu = openContextMenu(edit_);
    QVERIFY(menu != nullptr);
    menuAction(*menu, QStringLiteral("Paste"))->trigger();
    menu->close();
    QCOMPARE(edit_->text(), QStringLiteral("123456"));

    menu = openContextMenu(edit_);
    QVERIFY(menu != nullptr);
    menuAction(*menu, QStringLiteral("Undo"))->trigger();
    menu->close();
    QCOMPARE(edit_->text(), QStringLiteral("123"));
    menu = openContextMenu(edit_);
    QVERIFY(menu != nullptr);
    menuAction(*menu, QStringLiteral("Select All"))->trigger();
    menu->close();
    QCOMPARE(edit_->selectedText(), QStringLiteral("123"));
    QCOMPARE(refusals.count(), 1);
}

WINDOW_SUITE(Paste);

#include "WindowPasteTest.moc"
