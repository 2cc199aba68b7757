#pragma once

#include <QMargins>

class QWidget;

// What is known now of the frame of a window.
struct FrameNow {
    // The frame as far as it is known. On X, where the window manager announces
    // _NET_FRAME_EXTENTS: the extents it has set for the window, none until it sets them.
    // Elsewhere: visibleFrame() of the frame margins Qt reports.
    QMargins frame;
    // Whether the frame, once the window is exposed, may still become known. Where the toolkit
    // draws the frame (Wayland with client-side decorations) or the system does (Windows), it is
    // known by the time the window is exposed, and a Wayland compositor that draws it never tells
    // the client: false. On X, true while the window manager has announced _NET_FRAME_EXTENTS
    // and not yet set it to zero extents for the window; one that does not announce it frames by
    // reparenting, before mapping.
    bool mayBeReportedLater = false;
};

// Returns what is known now of the frame of window, asking the X window manager once.
FrameNow frameNow(const QWidget &window);

// Returns the part of frame, the frame margins Qt reports for a window, that is seen. Qt's own
// Adwaita title bar (Wayland, Qt 6.8 on, chosen under GNOME or by QT_WAYLAND_DECORATION) counts an
// invisible band around the window, kept for resizing and shadows, into its frame margins; the
// window that the compositor shows, and places, leaves it out. A frame with a side below zero is
// not known yet: none. Elsewhere: frame unchanged.
QMargins visibleFrame(const QMargins &frame);

// Has QWidget::frameGeometry() and pos() of window take in the frame that the platform knows now.
// They keep the frame Qt knew when the window last moved or changed size, and a window mapped
// fitted to its frame may do neither once the frame is reported.
void refreshWidgetFrame(QWidget &window);

// Returns the frame that the X window manager at hand reported for the program's window last time,
// as rememberFrame() kept it, to fit the window to before it is mapped: a manager that reports the
// frame only once the window is mapped (KWin 5.27) would otherwise have it mapped at another size
// than its final one. None where nothing is remembered, or not on X under a manager that announces
// _NET_FRAME_EXTENTS.
QMargins rememberedFrame(const QWidget &window);

// Keeps frame, the one that the X window manager at hand reported for window, for rememberedFrame()
// at the program's next start (none: forgets it), in the user's cache folder
// (cuberoot-tester/frames.conf there), one frame per manager, named as the manager names itself.
// Writes only when the frame differs from the one kept. Elsewhere does nothing.
void rememberFrame(const QWidget &window, const QMargins &frame);
