#pragma once

#include <QMargins>

class QWidget;

// Returns whether the frame of window, exposed, may still become known. Where the toolkit draws
// the frame (Wayland with client-side decorations) or the system does (Windows), it is known by
// the time the window is exposed, and a Wayland compositor that draws it never tells the client:
// false. On X, true while the window manager has announced _NET_FRAME_EXTENTS and not yet set it
// to zero extents for window; one that does not announce it frames by reparenting, before mapping.
bool frameMayBeReportedLater(const QWidget &window);

// Returns the part of frame, the frame margins Qt reports for a window, that is seen. Qt's own
// Adwaita title bar (Wayland, Qt 6.8 on, chosen under GNOME or by QT_WAYLAND_DECORATION) counts an
// invisible band around the window, kept for resizing and shadows, into its frame margins; the
// window that the compositor shows, and places, leaves it out. A frame with a side below zero is
// not known yet: none. Elsewhere: frame unchanged.
QMargins visibleFrame(const QMargins &frame);

// Returns the frame of window as far as it is known now. On X, where the window manager announces
// _NET_FRAME_EXTENTS: the extents it has set for window, none until it sets them. Elsewhere:
// visibleFrame() of the frame margins Qt reports.
QMargins knownFrame(const QWidget &window);
