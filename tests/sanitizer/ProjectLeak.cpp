// Loses one block of 4321 bytes allocated by the project's own code from within Qt's event loop,
// then exits 0: LeakSanitizer must report it even with the system libraries' suppressions in force.
#include <QCoreApplication>
#include <QTimer>

namespace
{
// A store the compiler must keep, so that the allocation cannot be left out.
char *volatile sink = nullptr;
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] {
        sink = new char[4321];
        sink = nullptr;
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
