#pragma once

#include <QString>

class QWidget;

// Has a screen reader speak text once, politely, as said by window, without moving the focus;
// every call speaks again, the same text too. Does nothing while no assistive technology listens,
// on every Qt version.
void announce(QWidget *window, const QString &text);
