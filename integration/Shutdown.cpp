#include "integration/Shutdown.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

int finishProcess(int status)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return status;
    // Qt's Wayland event thread may quit with a read still prepared for it, and its frame thread
    // then waits for that read for ever: seen with Qt 6.4 and 6.8 (about one end in 25 under
    // sway). Nothing is left to save: end here.
    std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
