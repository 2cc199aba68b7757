#include "forms/Application.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>

namespace
{

// Returns the program's icon from its images :/icons/<N>x<N>.png, the sizes the build embeds.
QIcon windowIcon()
{
    QIcon icon;
    for (const QFileInfo &png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) {
        // Told the format, the reader goes straight to Qt's own PNG reader; left to find it, it
        // first loads every image format plugin there is (SVG, JPEG, GIF...) to ask each.
        QImageReader reader(png.filePath(), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

// Sets the application's window icon once the window has first been painted: drawing the window
// does not need the icon, whose images cost decoding.
class IconAfterFirstPaint : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(windowIcon());
                deleteLater();
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.cuberoottester.CubeRootTester"));
    TForm1 Form1;
    Form1.installEventFilter(new IconAfterFirstPaint(&app));
    Form1.show();
    return app.exec();
}
