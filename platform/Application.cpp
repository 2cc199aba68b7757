#include "platform/Application.h"

#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv), title_(titleFromPath(applicationFilePath()))
{
}

TApplication *TApplication::instance()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

QString TApplication::titleFromPath(const QString &path)
{
    qsizetype start = path.lastIndexOf(QLatin1Char('/')) + 1;
#ifdef Q_OS_WIN
    start = std::max(start, path.lastIndexOf(QLatin1Char('\\')) + 1);
#endif
    QString name = path.mid(start);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::messageBoxText(std::string_view message)
{
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += QLatin1Char('.');
    return text;
}

void TApplication::showException(std::string_view message)
{
    QMessageBox box(QMessageBox::Critical, title_, messageBoxText(message), QMessageBox::Ok,
                    activeWindow());
    // The message carries user text: never let it be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void TApplication::reportException(const char *message) noexcept
{
    try {
        if (TApplication *app = instance()) {
            app->showException(message);
            return;
        }
    } catch (...) {
    }
    std::fprintf(stderr, "%s\n", message);
}

int TApplication::finish(int status)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return status;
    // Qt's Wayland event thread may quit with a read still prepared for it, and its frame thread
    // then waits for that read for ever. Nothing is left to save: end here.
    std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
