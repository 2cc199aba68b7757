#include "integration/ModalDialog.h"

#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace
{

// Returns whether window is the dialog's own or one that stands on it (a menu, a tooltip).
bool belongsTo(const QWindow *window, const QWindow *dialog)
{
    for (const QWindow *w = window; w != nullptr; w = w->transientParent())
        if (w == dialog)
            return true;
    return false;
}

} // namespace

int execModal(QDialog &dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return dialog.exec();

    // Hiding a dialog ends its exec(): this loop runs until the dialog is done instead.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    const auto showAnew = [&dialog] {
        if (!dialog.isVisible() || belongsTo(QGuiApplication::focusWindow(), dialog.windowHandle()))
            return;
        dialog.hide();
        dialog.show();
    };
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &dialog,
                     [&dialog, showAnew](QWindow *w) {
                         // Once the focus change has been handled; by then the dialog may be gone.
                         if (w != nullptr && !belongsTo(w, dialog.windowHandle()))
                             QTimer::singleShot(0, &dialog, showAnew);
                     });
    dialog.show();
    loop.exec(QEventLoop::DialogExec);
    return dialog.result();
}
