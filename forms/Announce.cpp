/*
 * Passes window and text straight to requestAnnouncement, so forms/Announce.h needs no integration
 * header.
 */
#include "forms/Announce.h"

#include "integration/Announcement.h"

void announce(QWidget *window, const QString &text)
{
    requestAnnouncement(window, text);
}
