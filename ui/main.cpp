#include "platform/Application.h"
#include "ui/Unit1.h"

#include <QIcon>
#include <QTimer>

namespace {

// Returns the program's icon at the sizes a window icon is drawn at.
QIcon windowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/%1x%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.cuberoottester.CubeRootTester"));
    TForm1 Form1;
    Form1.show();
    // Drawing the window does not need the icon, which costs image decoding: it follows at once.
    QTimer::singleShot(0, &app, [] { QApplication::setWindowIcon(windowIcon()); });
    return app.exec();
}
