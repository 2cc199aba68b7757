#include "platform/Application.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QIcon icon;
    for (const QFileInfo &png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        icon.addFile(png.filePath());
    app.setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.cuberoottester.CubeRootTester"));
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
