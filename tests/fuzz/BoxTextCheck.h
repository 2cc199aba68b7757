#pragma once
// The error box's promises for any text in the field, checked on the path GO and the application
// object take: the field's text to UTF-8, the conversion, its error, the box's text.

#include "forms/MessageText.h"

#include <QHash>
#include <QString>

#include <optional>
#include <string>

namespace boxcheck
{

// Returns whether u, a character or an unpaired surrogate, would be invisible or blank if shown
// as itself: controls, format characters, surrogates, line and paragraph separators, every blank
// but U+0020, Unicode's default-ignorable code points, the braille blank and U+FFFC. Written from
// Unicode's categories and its list of default-ignorable code points, apart from the box's code.
bool invisibleOrBlank(char32_t u);

// Returns u, a code point or a surrogate alone, as text.
QString textOf(char32_t u);

// The stand-ins of every character, learnt from the box itself, and the check of any field text
// against them.
class BoxModel
{
  public:
    // Shows each code point, and each surrogate, alone in the box; notes every stand-in, and
    // what goes wrong already there: a stand-in not between ‹ and ›, two characters with one
    // stand-in, an invisible character shown as itself.
    BoxModel();

    // Returns what goes wrong here, empty when nothing does.
    const std::string &tableFault() const { return tableFault_; }

    // Returns what the box breaks of its promises for field, empty when it keeps them all:
    //  - the conversion's error names the field's text whole, and GO gives the same box twice;
    //  - the box's text reads back as the field's, each stand-in as its one character;
    //  - no invisible or blank character shows as itself, beyond the break between two
    //    stand-ins (U+200B) and the isolation of right-to-left text, which it has exactly
    //    where the field's text shows such letters or Arabic digits as themselves;
    //  - the spoken text is the shown one with each stand-in in its words;
    //  - the shown text has at most 9 UTF-16 units for each of the field's, the spoken 48.
    std::string check(const QString &field) const;

    // Returns the same for the box of the error the conversion raises for field, that error made
    // without the conversion's throw, whether or not field converts: for the walk over every code
    // point, where two million throws take minutes under Debian 13's GCC and its sanitizers.
    std::string checkError(const QString &field) const;

  private:
    // Returns what box, and again, the box for field once more, break.
    std::string checkBox(const QString &field, const MessageBoxText &box,
                         const std::optional<MessageBoxText> &again) const;

    struct StandIn {
        QString shown;
        QString spoken;
    };
    QHash<QString, char32_t> byShown_;
    QHash<char32_t, StandIn> byCode_;
    std::string tableFault_;
};

} // namespace boxcheck
