#pragma once

// While the toolkit starts on a platform of its own choosing (none named by QT_QPA_PLATFORM or
// -platform) on X11 and Wayland systems, holds its messages back: when it then reaches no display,
// or the display fails (a Wayland display that drops the connection, or one that cannot be found
// for want of XDG_RUNTIME_DIR), says so in one line on stderr naming the display and exits with
// status 1 instead of the toolkit's own lines and abort. Elsewhere does nothing.
void holdStartMessages(int argc, char **argv);

// The toolkit has started, on any platform: once a Wayland display has answered a round trip,
// passes on what was held, in order, and every later message as it comes, except that an X or
// Wayland display lost from then on ends the process with status 1 and one line on stderr
// naming the display, where the toolkit, or GDK beside it (Qt's GTK platform theme), would exit
// with a status and words of its own.
void releaseStartMessages();
