#pragma once
// The game's small interaction widgets and helpers.

#include <cstdint>
#include <string>
#include <string_view>

void PressEnter();
// A turning bar at the cursor until a key arrives; the key as read.
uint8_t SpinKey(uint8_t stepMs);
uint8_t WaitKey();
bool YesNoToggle(std::string_view prompt, std::string_view yesText, std::string_view noText);
std::string TwoDigits(uint16_t n);
// Block copy; 0 done, 1 same name, 2 source not opened, 3 destination not created, 4 full.
int CopyFile(const std::string& source, const std::string& destination);
