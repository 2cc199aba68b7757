#pragma once

#include <QString>

#include <cstddef>
#include <exception>
#include <optional>
#include <string_view>

// Where a message holds text the user gave: the index of its first byte, and its size.
struct UserText {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The error box's text, as shown and as a screen reader should say it.
struct MessageBoxText {
    QString shown;
    QString spoken;
};

// Returns the text the error box shows for message (UTF-8 as textToUtf8 writes it), a '.'
// appended when its last character sorts after '.'. In the user's text, if any, every character
// that would be invisible or blank is shown by a visible stand-in, its abbreviation between U+2039
// and U+203A, or its code where it has none: controls ("‹HT›", "‹DEL›"), line breaks ("‹NEL›",
// "‹LS›"), format characters (zero-width spaces, direction controls...: "‹ZWSP›") and the other
// default-ignorable characters, every blank but U+0020 ("‹NBSP›", "‹U+3000›"), U+FFFC ("‹OBJ›"),
// which is drawn as nothing, and an unpaired surrogate ("‹U+DADA›"); and U+2039 and U+203A
// themselves by their code ("‹U+2039›"), so that no stand-in looks like text given literally.
// Each stand-in stands for one character only, so the shown text reads back as the user's. Two
// stand-ins in a row have a break allowed between them (U+200B). spoken has each stand-in's name
// in words instead ("zero width space"), but U+2039 and U+203A as they are. Only where the user's
// text holds right-to-left letters or Arabic digits is it isolated (FSI ... PDI, the whole led by
// LRM), so that it cannot reorder the rest; otherwise the words are the message's.
MessageBoxText messageBoxText(std::string_view message,
                              std::optional<UserText> user = std::nullopt);

// What an error says, for messageBoxText: an EConvertError's whole message with the text it names
// as the user's; any other error's what().
struct ErrorMessage {
    std::string_view message;
    std::optional<UserText> user;
};

// Returns what error says; the view lives as long as error.
ErrorMessage errorMessage(const std::exception &error);
