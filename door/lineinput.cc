// Edited line input in a coloured field. The field is drawn on both sides; the remote
// cursor is assumed to move in step with the local one, whose column the editing
// follows. Which keys the field takes, and which of them erase, is each door
// revision's own rule (lineinput_rules.h).
#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/lineinput_rules.h"
#include "door/output.h"

namespace {

// The field colour in the other brightness, for the finished text.
int OtherBrightness(int fg) {
  if (fg < 8) return fg + 8;
  if (fg > 8) return fg - 8;
  return 15;
}

void AddKey(std::string& text, uint8_t key, size_t maxLen) {
  if (key == kTab) {
    if (text.size() + 8 <= maxLen) {
      text.append(8, ' ');
      DoorWrite("        ");
    }
  } else if (LineInputErases(key)) {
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

// Shows the finished text again over the field, in the done colour, and blanks the
// rest of the field.
void Redraw(const std::string& text, int startCol, size_t maxLen) {
  while (ConsoleCursorX() > startCol) DoorWrite("\b");
  DoorWrite(text);
  // Bounded by the field's width: a field that runs past the right edge wraps, and
  // the cursor would never reach its end.
  for (size_t blanks = text.size(); blanks < maxLen && ConsoleCursorX() < startCol + static_cast<int>(maxLen);
       ++blanks)
    DoorWrite(" ");
}

}  // namespace

uint8_t DoorReadTextKey() {
  for (;;) {
    uint8_t key = DoorReadKey();
    if (key == kEnter || LineInputTakes(key)) return key;
  }
}

std::string DoorReadLine(int maxLen, int fg, int bg) {
  size_t width = static_cast<size_t>(maxLen < 0 ? 0 : maxLen > 255 ? 255 : maxLen);
  int doneFg = OtherBrightness(fg);
  uint8_t oldFg = Door.CurrentFg, oldBg = Door.CurrentBg;

  DoorSetColors(fg, bg);
  DoorWrite(std::string(width, ' '));
  DoorWrite(std::string(width, '\b'));
  int startCol = ConsoleCursorX();

  std::string text;
  for (uint8_t key = DoorReadTextKey(); key != kEnter; key = DoorReadTextKey()) AddKey(text, key, width);

  DoorSetColor(doneFg);
  DoorSetBackground(oldBg);
  Redraw(text, startCol, width);
  DoorSetColor(oldFg);
  DoorNewLine();
  DoorSetColors(oldFg, oldBg);
  return text;
}
