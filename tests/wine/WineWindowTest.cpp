// The window on Windows itself: Qt knows the frame from the window's style before the window is
// mapped, the process is aware of each monitor's resolution, and the clipboard's raw UTF-16
// reaches the error box whole.
#include "forms/Controls.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/WindowSupport.h"
#include "ui/Unit1.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

namespace
{

// Puts units on the Windows clipboard as CF_UNICODETEXT, as they are; returns whether it could.
bool putOnClipboard(const std::u16string &units)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const std::size_t bytes = (units.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool put = false;
    if (void *to = memory ? GlobalLock(memory) : nullptr) {
        std::memcpy(to, units.c_str(), bytes);
        GlobalUnlock(memory);
        put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    if (!put && memory)
        GlobalFree(memory);
    CloseClipboard();
    return put;
}

} // namespace

class WineWindowTest : public QObject, protected support::WindowUnderTest
{
    Q_OBJECT

  private slots:
    // On a screen too small for the designed place the frame is moved left just enough. Once
    // mapped, a window manager under Wine may move it again to fit frames of its own.
    void framedAtItsPlaceWhenShown()
    {
        TForm1 form;
        const QRect area = form.screen()->availableGeometry();
        const QRect expected(std::min(1280, area.right() + 1 - 310), 112, 310, 230);
        form.show();
        // Before any event is handled: the window is mapped at its final frame.
        QCOMPARE(form.frameGeometry(), expected);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (expected.left() == 1280)
            QCOMPARE(form.frameGeometry(), expected);
        QVERIFY(form.geometry().width() <= 310 && form.geometry().height() < 230);
    }

    void awareOfEachMonitorsResolution()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const DPI_AWARENESS_CONTEXT context =
            GetWindowDpiAwarenessContext(reinterpret_cast<HWND>(form.winId()));
        QCOMPARE(GetAwarenessFromDpiAwarenessContext(context), DPI_AWARENESS_PER_MONITOR_AWARE);
    }

    // An unpaired surrogate, which typing cannot give but the clipboard can, is pasted into the
    // field and shown in the box by its code.
    void pastedSurrogateReachesTheBox()
    {
        QVERIFY(putOnClipboard({u'1', char16_t(0xdada), u'2'}));
        QVERIFY(makeWindow());
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        edit_->paste();
        QCOMPARE(edit_->text(), QStringLiteral("1") + QChar(u'\xdada') + QStringLiteral("2"));

        std::vector<support::SeenBox> seen;
        {
            support::BoxWatcher watch(10, [](QMessageBox &box, support::SeenBox &) {
                QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
            });
            QTest::mouseClick(go_, Qt::LeftButton);
            seen = watch.seen();
        }
        QCOMPARE(seen.size(), std::size_t(1));
        QCOMPARE(seen.front().text,
                 support::invalidMessage(QStringLiteral("1\u2039U+DADA\u203a2")));
        QCOMPARE(seen.front().labelName,
                 support::invalidMessage(QStringLiteral("1 unpaired surrogate U+DADA 2")));
    }
};

int main(int argc, char *argv[])
{
    return support::runSuite<WineWindowTest>(argc, argv);
}

#include "WineWindowTest.moc"
