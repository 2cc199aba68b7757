#pragma once

class QDialog;

// Shows dialog modal to the whole application and returns its result once it is closed, as
// QDialog::exec() does; a message box as itself, never as the platform theme's own box. On Wayland
// it also keeps the dialog on top with the keyboard: a compositor may raise a window that the
// dialog blocks over it (sway, on a click), and a Wayland client cannot raise or focus a window of
// its own; the dialog is shown anew, which the compositor puts on top and focuses, whenever a
// window it blocks gets the keyboard. On X a click on a window it blocks leaves the keyboard with
// the dialog, and with that window once the dialog is closed.
int execModal(QDialog &dialog);
