// The window on Windows itself: Qt knows the frame from the window's style before the window is
// mapped, and the process is aware of each monitor's resolution.
#include "tests/support/WindowSupport.h"
#include "ui/Unit1.h"

#include <QScreen>
#include <QTest>

#include <algorithm>

#include <windows.h>

class WineWindowTest : public QObject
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
};

int main(int argc, char *argv[])
{
    return support::runSuite<WineWindowTest>(argc, argv);
}

#include "WineWindowTest.moc"
