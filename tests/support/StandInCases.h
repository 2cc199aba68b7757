#pragma once
// The error box's text for field texts that hold invisible, blank or right-to-left characters:
// one table, for the function that makes the text and for the box GO raises in the window.

#include <QString>

#include <vector>

namespace support
{

// One field text, the whole text of the box GO raises for it, and the name the box's text label
// has for a screen reader, null where that is the box's text itself.
struct StandInCase {
    const char *name;
    QString text;
    QString box;
    QString spoken;
};

// Returns the cases, each named.
std::vector<StandInCase> standInCases();

} // namespace support
