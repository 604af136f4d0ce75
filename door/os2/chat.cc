// The os2 door's sysop chat: both sides type into the same screen, the caller in
// light red and the sysop in light blue, every key echoed to both. A word that
// reaches the right edge moves to the next line when it is short enough. When the
// chat ends, the line the caller was on is drawn again below the farewell, in its
// colours, with the cursor back in its column, on both screens.
#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"
#include "door/status.h"

namespace {

constexpr int kSysopColour = 9, kCallerColour = 12;
constexpr int kWrapAfterColumn = 78;
constexpr size_t kLongestWrappedWord = 20;
constexpr size_t kLongestWord = 250;

// The line the cursor was on when the chat began: 80 cells of character and attribute.
struct SavedLine {
  std::string cells;
  uint8_t fg = 7, bg = 0;
  int column = 1;
};

SavedLine SaveChatLine() {
  SavedLine saved;
  saved.cells = ConsoleReadRow(ConsoleScreen().ScreenCursorY());
  saved.fg = Door.CurrentFg;
  saved.bg = Door.CurrentBg;
  saved.column = ConsoleCursorX();
  return saved;
}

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

struct ChatLine {
  int wrapCol = 0;   // cursor column before the last blank on this line; 0: none yet
  std::string word;  // the characters typed since that blank
};

void WrapWord(ChatLine& line) {
  if (ConsoleCursorX() <= kWrapAfterColumn || line.word.empty() || line.word.size() > kLongestWrappedWord) return;
  if (line.wrapCol == 0) {
    DoorNewLine();
    line.word.clear();
    return;
  }
  while (ConsoleCursorX() > line.wrapCol) DoorWrite("\b \b");
  DoorNewLine();
  DoorWrite(line.word);
}

void TakeKey(ChatLine& line, uint8_t key) {
  if (key == kBackspace) {
    DoorWrite("\b \b");
    if (!line.word.empty()) line.word.pop_back();
  } else if (key == kEnter) {
    DoorWrite("\r\n");
    line.wrapCol = 0;
    line.word.clear();
  } else if (key == ' ') {
    line.wrapCol = ConsoleCursorX();
    line.word.clear();
    DoorWrite(" ");
  } else {
    if (line.word.size() >= kLongestWord) {
      line.word.clear();
      line.wrapCol = ConsoleCursorX();
    }
    char c = static_cast<char>(key);
    line.word += c;
    DoorWrite(std::string_view(&c, 1));
    WrapWord(line);
  }
}

}  // namespace

void SysopChat() {
  SavedLine saved = SaveChatLine();
  uint8_t fg = Door.CurrentFg, bg = Door.CurrentBg;
  DoorSetBackground(0);
  DoorNewLine();
  DoorWritePipeLn("|01[|09You are now in CHAT, ALT-C quits|01]");
  DoorSetColor(kSysopColour);

  ChatLine line;
  while (!Door.EndChat) {
    uint8_t key = DoorReadKey();
    if (Door.EndChat) break;
    DoorSetColor(Door.RemoteKey ? kCallerColour : kSysopColour);
    if (key == kEscape) break;
    TakeKey(line, key);
  }
  Door.EndChat = false;
  if (!line.word.empty()) DoorNewLine();
  DoorWritePipeLn("|13Chat with you later!");
  DoorSetColors(fg, bg);
  RestoreChatLine(saved);
}
