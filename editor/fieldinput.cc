#include "editor/fieldinput.h"

#include "console/console.h"
#include "door/text.h"

namespace {
constexpr uint8_t kExtendedKey = 0;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kDelete = 127;  // what many terminals send for Backspace

void WriteChar(char c) { ConsoleWrite(std::string_view(&c, 1)); }
}  // namespace

std::string ReadField(int maxLength, int column, int row, int textColour, int fillColour,
                      char fillChar) {
  size_t capacity = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
  ConsoleGotoXY(column, row);
  ConsoleSetFg(fillColour);
  ConsoleWrite(std::string(capacity, fillChar) + std::string(capacity, '\b'));
  ConsoleSetFg(textColour);

  std::string text;
  for (;;) {
    uint8_t key = ConsoleReadKey();
    if (key == kEnter || key == kTab) return text;
    if (key == kExtendedKey) {
      ConsoleReadKey();  // its scan code
    } else if (key == kBackspace || key == kDelete) {
      if (text.empty()) continue;
      text.pop_back();
      ConsoleWrite("\b");
      ConsoleSetFg(fillColour);
      WriteChar(fillChar);
      ConsoleSetFg(textColour);
      ConsoleWrite("\b");
    } else if (key >= 32 && key <= 126 && text.size() < capacity) {
      text += static_cast<char>(key);
      WriteChar(static_cast<char>(key));
    }
  }
}

uint8_t ReadKeyUpperCase() {
  uint8_t key;
  while ((key = ConsoleReadKey()) == kExtendedKey) ConsoleReadKey();  // and its scan code
  return (key >= 'a' && key <= 'z') ? static_cast<uint8_t>(key - 'a' + 'A') : key;
}

int32_t StrToInt(std::string_view text) { return TextToInt(text).value; }
