// box_memory: opens and closes the error box many times in one process and reports resident
// memory along the way, so that what each box leaves behind shows as growth.
//
//   box_memory [--reference] [--boxes N] [--warmup N]
//
// Each box is raised as the program raises it, by a conversion error that reaches the
// application object's error display, and closed with its OK button once its window is exposed.
// measure.sh runs it on X11, or natively on Wayland.
// --reference shows Qt's own message box instead, built with the same icon, text and button, in
// the plain style.
// Prints one line of key=value fields: boxes, warmup_kb (VmRSS after the warm-up boxes), end_kb
// (after all of them) and growth_b_per_box between the two.

#include "convert/IntegerText.h"
#include "forms/Application.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{

long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void usage()
{
    std::fprintf(stderr, "usage: box_memory [--reference] [--boxes N] [--warmup N]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    bool reference = false;
    long boxes = 2500;
    long warmup = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reference") == 0)
            reference = true;
        else if (std::strcmp(argv[i], "--boxes") == 0 && i + 1 < argc)
            boxes = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--warmup") == 0 && i + 1 < argc)
            warmup = std::atol(argv[++i]);
        else
            usage();
    }
    if (boxes <= warmup || warmup < 1)
        usage();
    // The reference draws with the plain style that the tester's own style is based on.
    if (reference)
        if (const auto *own = qobject_cast<QProxyStyle *>(QApplication::style()))
            QApplication::setStyle(QStyleFactory::create(own->baseStyle()->name()));

    QWidget window;
    window.resize(310, 230);
    window.show();
    window.activateWindow();

    // Closes whichever box is up once the display shows it, as a user clicking OK would.
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box != nullptr && box->windowHandle() != nullptr && box->windowHandle()->isExposed())
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
    });
    closer.start();

    long warmupKb = 0;
    for (long i = 1; i <= boxes; ++i) {
        if (reference) {
            QMessageBox box(QMessageBox::Critical, app.title(),
                            QStringLiteral("'12a' is not a valid integer value."), QMessageBox::Ok,
                            &window);
            box.setTextFormat(Qt::PlainText);
            box.setWindowModality(Qt::ApplicationModal);
            box.exec();
        } else {
            TApplication::runGuarded([] { parseInteger("12a"); });
        }
        if (i == warmup)
            warmupKb = residentKb();
    }
    const long endKb = residentKb();
    std::printf("boxes=%ld warmup_kb=%ld end_kb=%ld growth_b_per_box=%.0f\n", boxes, warmupKb,
                endKb, double(endKb - warmupKb) * 1024.0 / double(boxes - warmup));
    // On Wayland Qt's teardown can hang: end as the program does.
    return TApplication::finish(0);
}
