// The window at a device pixel ratio of 2: everything at twice its designed size, text drawn
// at full resolution rather than enlarged.
#include "forms/Application.h"
#include "ui/Unit1.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Returns whether the image looks enlarged from half its resolution: every 2x2 block one colour.
bool pixelDoubled(const QImage &image)
{
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                image.pixel(x + 1, y + 1) != p)
                return false;
        }
    return true;
}

} // namespace

class HiDpiTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase()
    {
        form_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form_));
        QCOMPARE(form_.devicePixelRatio(), 2.0);
        QTRY_COMPARE(form_.frameGeometry().size(), QSize(310, 230));
        QCOMPARE(form_.grab().toImage().size(), form_.size() * 2);
    }

    void controlsScaleWithTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("designed");
        QTest::newRow("number field") << "numberEdit" << QRect(112, 32, 161, 26);
        QTest::newRow("root") << "rootlabel" << QRect(112, 96, 161, 23);
        QTest::newRow("remainder") << "remainderlabel" << QRect(112, 160, 161, 23);
        QTest::newRow("GO") << "GoBtn" << QRect(16, 32, 75, 25);
        QTest::newRow("number caption") << "Label1" << QRect(112, 8, 52, 18);
    }

    void controlsScaleWithTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QRect, designed);
        auto *control = form_.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->pos(), designed.topLeft());

        // Device pixels: the grab of the control covers twice its designed rectangle.
        const QImage image = control->grab().toImage();
        QCOMPARE(image.devicePixelRatio(), 2.0);
        QCOMPARE(image.height(), 2 * designed.height());
        QVERIFY(image.width() >= 2 * designed.width());
        QCOMPARE(QFontInfo(control->font()).pixelSize(), 16);
    }

    void textIsDrawnAtFullResolution_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("result") << "rootlabel";
        QTest::newRow("field") << "numberEdit";
        QTest::newRow("button") << "GoBtn";
        QTest::newRow("caption") << "Label3";
    }

    void textIsDrawnAtFullResolution()
    {
        QFETCH(QString, name);
        form_.findChild<QLabel *>("rootlabel")->setText("-1023");
        form_.findChild<QLineEdit *>("numberEdit")->setText("$c0000001");
        auto *control = form_.findChild<QWidget *>(name);
        QVERIFY(!pixelDoubled(control->grab().toImage()));
    }

  private:
    TForm1 form_;
};

int main(int argc, char *argv[])
{
    // Unless the test runs on a monitor of twice the designed resolution (QT_SCALE_FACTOR=1).
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    TApplication app(argc, argv);
    HiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HiDpiTest.moc"
