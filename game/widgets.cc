// Stand-in until the widgets land.
#include "game/widgets.h"
#include "door/input.h"
void PressEnter() { while (DoorReadKey() != 13) {} }
uint8_t SpinKey(uint8_t) { return DoorReadKey(); }
uint8_t WaitKey() { return DoorReadKey(); }
bool YesNoToggle(std::string_view, std::string_view, std::string_view) { return true; }
std::string TwoDigits(uint16_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }
int CopyFile(const std::string&, const std::string&) { return 0; }
