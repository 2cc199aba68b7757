#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>

// Where a message holds text the user gave: the index of its first byte, and its size.
struct UserText {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// Returns the text the error box shows for message (UTF-8), a '.' appended when its last
// character sorts after '.'. The user's text in it, if any, is set apart: control characters and
// line breaks as visible symbols (NUL as U+2400), and isolated (FSI ... PDI, the whole led by LRM)
// so that nothing in it can reorder the rest.
QString messageBoxText(std::string_view message, std::optional<UserText> user = std::nullopt);
