#pragma once
// The editor's one-line input field and its number conversion.

#include <cstdint>
#include <string>
#include <string_view>

// Reads up to maxLength characters at (column, row) of the window. The field is
// drawn as maxLength fill characters in fillColour and typing shows in textColour;
// Backspace puts the fill character back. Enter or Tab ends it; the text is returned
// without them (empty when nothing was typed). Extended keys (cursor and function
// keys) are ignored whole, so they never put stray bytes into a word or hint.
std::string ReadField(int maxLength, int column, int row, int textColour, int fillColour,
                      char fillChar);

// ConsoleReadKey with a-z upper-cased: the editor's menus take keys in either case.
// Extended keys are passed over whole, as in a field: the scan code of F10 or an arrow
// is no answer ("D" would delete a word, "P" turn a page).
uint8_t ReadKeyUpperCase();

// The record number typed by the sysop: the door's number conversion, 0 when the text
// is not a number. Kept 32 bits wide so record numbers past 32767 are reached.
int32_t StrToInt(std::string_view text);
