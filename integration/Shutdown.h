#pragma once

// Returns status, for a program whose event loop is over. On Wayland it ends the process with
// status instead, output flushed (and leaks checked under AddressSanitizer): there Qt 6.4 and 6.8
// can deadlock as they close the compositor connection.
int finishProcess(int status);
