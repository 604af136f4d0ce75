// The os2 door's chat: the wrap column is taken before the blank, a word of 250
// characters ends and the next character begins a new one, only a character wraps,
// the typist's colour is set for every key, and when the chat ends the line the
// caller was on is drawn again below the farewell, in its colours, with the cursor
// back in its column, on both screens.
#include <string>

#include "console/console.h"
#include "door/chat_rules.h"
#include "door/doorstate.h"
#include "door/output.h"

const ChatRules kChatRules = {"|13Chat with you later!", false, 250, true, false};

void ShowChatTypist(ChatTypist&, uint8_t) {
  DoorSetColor(Door.RemoteKey ? kChatCallerColour : kChatSysopColour);
}

namespace {

// The line the cursor was on when the chat began: 80 cells of character and attribute.
struct SavedLine {
  std::string cells;
  uint8_t fg = 7, bg = 0;
  int column = 1;
};

// Cells 1-79 in their colours (column 80 would wrap the line), then back to the column.
void RestoreChatLine(const SavedLine& saved) {
  for (int col = 1; col <= 79; ++col) {
    size_t at = static_cast<size_t>(col - 1) * 2;
    if (at + 1 >= saved.cells.size()) break;
    uint8_t attr = static_cast<uint8_t>(saved.cells[at + 1]);
    int fg = attr % 16, bg = (attr / 16) & 7;
    if (fg != Door.CurrentFg) DoorSetColor(fg);
    if (bg != Door.CurrentBg) DoorSetBackground(bg);
    DoorWrite(std::string_view(&saved.cells[at], 1));
  }
  while (ConsoleCursorX() > saved.column) DoorWrite("\b");
  DoorSetColors(saved.fg, saved.bg);
}

}  // namespace

std::function<void()> KeepScreenForChat() {
  SavedLine saved;
  saved.cells = ConsoleReadRow(ConsoleScreen().ScreenCursorY());
  saved.fg = Door.CurrentFg;
  saved.bg = Door.CurrentBg;
  saved.column = ConsoleCursorX();
  return [saved] {
    DoorSetColors(saved.fg, saved.bg);
    RestoreChatLine(saved);
  };
}
