#pragma once

// While the toolkit starts on a platform of its own choosing (none named by QT_QPA_PLATFORM or
// -platform) on X11 and Wayland systems, holds its messages back: when it then reaches no display,
// says so in one line on stderr and exits with status 1 instead of its abort. Elsewhere does
// nothing.
void holdStartMessages(int argc, char **argv);

// The toolkit has started: passes on what was held, in order, and every later message as it comes.
void releaseStartMessages();
