#pragma once
// The game's small interaction widgets and helpers.

#include <cstdint>
#include <string>
#include <string_view>

void PressEnter();
// A turning bar at the cursor until a key arrives; the key as read.
uint8_t SpinKey(uint8_t stepMs);
uint8_t WaitKey();
// The key with a-z upper-cased, as the menus and prompts compare it.
uint8_t UpperKey(uint8_t key);
bool YesNoToggle(std::string_view prompt, std::string_view yesText, std::string_view noText);
std::string TwoDigits(uint16_t n);
// Block copy in 2048-byte pieces: 0 done, 1 same name (or one file under two names),
// 2 source not opened, 3 destination not created, 4 destination full. The destination
// is replaced whole or left as it was, never torn.
int CopyFile(const std::string& source, const std::string& destination);
