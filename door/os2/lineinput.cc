// The os2 door's edited line input in a coloured field: as the dos door's, and it also
// takes the characters 128-255, and DEL erases like Backspace.
#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"

namespace {

constexpr uint8_t kDelete = 127;

int OtherBrightness(int fg) {
  if (fg < 8) return fg + 8;
  if (fg > 8) return fg - 8;
  return 15;
}

// BS, TAB, CR and 32-255 count; every other control key is dropped.
uint8_t ReadLineKey() {
  for (;;) {
    uint8_t key = DoorReadKey();
    if (key == kBackspace || key == kTab || key == kEnter || key >= 32) return key;
  }
}

void AddKey(std::string& text, uint8_t key, size_t maxLen) {
  if (key == kTab) {
    if (text.size() + 8 <= maxLen) {
      text.append(8, ' ');
      DoorWrite("        ");
    }
  } else if (key == kBackspace || key == kDelete) {
    if (!text.empty()) {
      text.pop_back();
      DoorWrite("\b \b");
    }
  } else if (text.size() < maxLen) {
    char c = static_cast<char>(key);
    text += c;
    DoorWrite(std::string_view(&c, 1));
  }
}

void Redraw(const std::string& text, int startCol, size_t maxLen) {
  while (ConsoleCursorX() > startCol) DoorWrite("\b");
  DoorWrite(text);
  for (size_t blanks = text.size(); blanks < maxLen && ConsoleCursorX() < startCol + static_cast<int>(maxLen);
       ++blanks)
    DoorWrite(" ");
}

}  // namespace

std::string DoorReadLine(int maxLen, int fg, int bg) {
  size_t width = static_cast<size_t>(maxLen < 0 ? 0 : maxLen > 255 ? 255 : maxLen);
  int doneFg = OtherBrightness(fg);
  uint8_t oldFg = Door.CurrentFg, oldBg = Door.CurrentBg;

  DoorSetColors(fg, bg);
  DoorWrite(std::string(width, ' '));
  DoorWrite(std::string(width, '\b'));
  int startCol = ConsoleCursorX();

  std::string text;
  for (uint8_t key = ReadLineKey(); key != kEnter; key = ReadLineKey()) AddKey(text, key, width);

  DoorSetColor(doneFg);
  DoorSetBackground(oldBg);
  Redraw(text, startCol, width);
  DoorSetColor(oldFg);
  DoorNewLine();
  DoorSetColors(oldFg, oldBg);
  return text;
}
