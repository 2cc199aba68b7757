#pragma once

#include <QMargins>

#include <functional>

class QWidget;

// On X, hands reported the frame that the window manager sets for window (_NET_FRAME_EXTENTS; zero
// margins for none) the moment its report comes in, before Qt handles it and whether it comes
// before or after mapping, each time until reported returns true or window is destroyed. Qt
// itself looks at the frame only on its next event about the window, which may come much later.
// Call it once window has its native window. Elsewhere does nothing.
void watchReportedFrame(QWidget &window, std::function<bool(const QMargins &)> reported);
