#pragma once
// The opening picture: a gallows at night under a crescent moon, with the game's name,
// version, date and author set into a banner at the top. 23 rows of at most 79 columns.

#include <array>
#include <string_view>

extern const std::array<std::string_view, 23> kTitleRows;
