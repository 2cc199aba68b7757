#pragma once

#include <QString>

class QWidget;

// Has a screen reader speak text once, politely, as said by window, without moving the focus;
// every call speaks again, the same text too. Does nothing while no assistive technology listens.
// With Qt 6.8 and later an announcement request; with older Qt a notification object inside
// window is shown anew, which screen readers such as Orca speak as it appears.
void requestAnnouncement(QWidget *window, const QString &text);
