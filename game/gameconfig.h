#pragma once
// The game's lines of "brogh.cfg": line 6 enables adding words, line 7 is the number
// of rounds a day, line 8 the word log's path. Lines 1 to 5 belong to the door.

#include <string_view>

#include "game/gamesession.h"

// The game's settings from the text of the configuration file. Line 7 is read as a
// number token, skipping blanks and line ends before it, so a blank line 7 takes its
// number from line 8 and the log path then comes from the line after. A token that is
// not a 16-bit number throws RunTimeError{kInvalidNumericFormat}.
GameConfig ParseGameConfig(std::string_view text);
