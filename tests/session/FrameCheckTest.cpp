// The window's search for its frame, in whatever session this runs: it must end, and leave the
// window at its designed size. EXPECTED_FRAME says whether the session reports a frame
// ("reported") or not ("none"), or whether Qt draws its Adwaita title bar ("adwaita"), whose frame
// takes in an invisible band of 10 pixels on every side, and which is known, and fitted, as soon
// as the window is shown. With LATE_FRAME set, the window manager announces the frame's extents
// but sets them only once the window asks (tests/x11/StandInWindowManager.cpp): until then the
// window must go on looking, and must not take the frame window it may have been reparented into
// meanwhile for its frame. With LATE_WINDOW_MANAGER, that window manager starts only once the
// search has ended with no manager there, as KWin 6 starts its X server for the first X program:
// the window still fits the frame it then gets. With FITTED_AT_SHOW, the window must be mapped
// fitted to the frame it was given by the same window manager before, and never resized after.

#include "forms/Application.h"
#include "integration/FrameProbe.h"
#include "tests/session/SessionSuite.h"
#include "ui/Unit1.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

class FrameCheckTest : public QObject
{
    Q_OBJECT

  private slots:
    void checksEnd();
};

// What the window and its window manager say of its frame, for a failure's message.
static QString frameReport(const QWidget &form)
{
    QByteArray extents;
    session::run(QStringLiteral("xprop"),
                 {QStringLiteral("-id"), QString::number(form.winId()),
                  QStringLiteral("_NET_FRAME_EXTENTS")},
                 {}, &extents);
    QString report;
    QDebug(&report).nospace() << "framed " << form.windowHandle()->frameGeometry() << ", client "
                              << form.geometry() << ", the platform's frame "
                              << form.windowHandle()->frameMargins() << "; " << extents.trimmed();
    return report;
}

void FrameCheckTest::checksEnd()
{
    const QByteArray expected = qgetenv("EXPECTED_FRAME");
    QVERIFY2(expected == "reported" || expected == "none" || expected == "adwaita",
             "EXPECTED_FRAME is not set");

    const QSize designed(310, 230);
    TForm1 form;
    // The framed window as the platform has it now: QWidget::frameGeometry() keeps the frame that
    // Qt knew when the window last moved or changed size, before a report that changes neither.
    const auto framed = [&form] { return form.windowHandle()->frameGeometry(); };
    // Each check is a call queued to the window.
    session::EventCounter calls(QEvent::MetaCall);
    form.installEventFilter(&calls);
    form.show();
    // A frame known once the window is shown (Qt's own title bar) is fitted before the compositor
    // is first told the window's size: one told another size first may hand it back later, after
    // the fit (Mutter does when it activates the window, if the fit has not reached it yet).
    const QMargins shownFrame = visibleFrame(form.windowHandle()->frameMargins());
    QVERIFY(expected != "adwaita" || !shownFrame.isNull());
    if (!shownFrame.isNull())
        QCOMPARE(form.size().grownBy(shownFrame), designed);
    // With FITTED_AT_SHOW=WxH the window is mapped at that size, its last, fitted to the frame it
    // was given last time: it is not resized again.
    const QByteArray fittedAtShow = qgetenv("FITTED_AT_SHOW");
    session::EventCounter resizes(QEvent::Resize);
    form.installEventFilter(&resizes);
    if (!fittedAtShow.isEmpty()) {
        const QList<QByteArray> wh = fittedAtShow.split('x');
        QCOMPARE(wh.size(), 2);
        QCOMPARE(form.size(), QSize(wh[0].toInt(), wh[1].toInt()));
    }
    QVERIFY(QTest::qWaitForWindowExposed(&form, session::kWaitMs));
    if (qEnvironmentVariableIsSet("LATE_FRAME")) {
        // Checks run on the exposed window, with the extents announced and not set yet.
        for (int i = 0; i < 3; ++i) {
            form.repaint();
            QCoreApplication::processEvents();
        }
        const FrameNow now = frameNow(form);
        QVERIFY(now.frame.isNull());
        QVERIFY(now.mayBeReportedLater);
        const QString name = QStringLiteral("_STAND_IN_WM_FRAME");
        QVERIFY(session::run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), QString::number(form.winId()),
                              QStringLiteral("-f"), name, QStringLiteral("32c"),
                              QStringLiteral("-set"), name, QStringLiteral("1")}));
    }

    // Every paint queues a check while the window still looks for its frame, and none once it
    // knows the frame or knows that none will be reported: five quiet paints in a row.
    int quiet = 0;
    const bool ended = QTest::qWaitFor(
        [&] {
            const int before = calls.count;
            form.repaint();
            QCoreApplication::processEvents();
            quiet = calls.count == before ? quiet + 1 : 0;
            return quiet >= 5;
        },
        session::kWaitMs);
    QVERIFY2(ended, qPrintable(QStringLiteral("still checking after %1 checks").arg(calls.count)));

    QProcess manager;
    const auto stopManager = qScopeGuard([&manager] {
        manager.terminate();
        manager.waitForFinished();
    });
    if (const QString later = qEnvironmentVariable("LATE_WINDOW_MANAGER"); !later.isEmpty()) {
        QCOMPARE(framed(), form.geometry());
        manager.start(later, {});
        QVERIFY2(manager.waitForStarted(), qPrintable(later + QStringLiteral(" did not start")));
        WAIT_VERIFY(framed() != form.geometry() && framed().size() == designed);
    }
    if (expected == "reported") {
        // The window manager may confirm the size the window had when it framed it before the
        // fitted one (Mutter 48 on X, some 20 ms apart).
        const bool fitted =
            QTest::qWaitFor([&] { return framed().size() == designed; }, session::kWaitMs);
        QVERIFY2(fitted, qPrintable(frameReport(form)));
        QVERIFY(framed() != form.geometry());
        // The widget's own frame follows, however the window came to its size.
        WAIT_COMPARE(form.frameGeometry(), framed());
    } else if (expected == "adwaita") {
        QVERIFY(framed() != form.geometry());
        QCOMPARE(framed().size(), designed + QSize(20, 20));
    } else {
        QCOMPARE(framed(), form.geometry());
        QCOMPARE(form.size(), designed);
    }
    if (!fittedAtShow.isEmpty())
        QCOMPARE(resizes.count, 0);
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    FrameCheckTest test;
    return TApplication::finish(QTest::qExec(&test, argc, argv));
}

#include "FrameCheckTest.moc"
