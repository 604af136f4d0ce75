#pragma once
// Small text and file helpers shared by the door, the game and the editor. Texts are
// single-byte strings of at most 255 characters; a longer result is cut at 255.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Takes the part before the first `sep` off `text` and returns it; without `sep` the
// whole text is returned and `text` is left empty.
std::string SplitAt(char sep, std::string& text);

std::string TrimLeft(std::string_view text);   // leading blanks (character 32 only)
std::string TrimRight(std::string_view text);  // trailing blanks
std::string TrimBoth(std::string_view text);

// Length with every bar counted as a three-character pipe code, modulo 256.
uint8_t VisibleLength(std::string_view text);

// Blanks in front so the text is centred on an 80-column line.
std::string CenterText(std::string_view text);

std::string UpperCase(std::string_view text);  // a-z to A-Z only
char LowerChar(char c);                        // A-Z to a-z only
std::string LowerCase(std::string_view text);

std::string IntToText(int16_t n);
std::string WordToText(uint16_t n);

// The one number conversion of the door: optional blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits, nothing after. Fails with value 0.
struct TextNumber {
  int32_t value = 0;
  bool ok = false;
};
TextNumber TextToInt(std::string_view text);

// True when the file can be opened for reading (a directory gives false).
bool FileExists(const std::string& name);
// Deletes the file; a failure is ignored.
void EraseFile(const std::string& name);
