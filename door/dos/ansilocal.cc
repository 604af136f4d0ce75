// The dos door's rules in the local ANSI interpreter: cursor moves that would leave the
// text window are dropped, a move counts at most 255, TAB writes blanks to the next
// multiple of eight, ESC "H" homes the cursor, ESC "[n" reports the cursor position
// to the caller's terminal, and the interpreter's colours stay its own.
#include <algorithm>

#include "console/console.h"
#include "door/ansilocal_rules.h"
#include "door/doorstate.h"
#include "door/serial.h"

// The letters that end a control sequence; any other byte is collected.
const LocalAnsiRules kLocalAnsiRules = {"ABCDHfJKmnrsu", "", false, false, false};

void AnsiMoveTo(int col, int row) { ConsoleGotoXY(col, row); }

// At least one, and never more than a screen holds.
int AnsiMoveCount(char, int n) { return std::min(AnsiAtLeastOne(n), 255); }

// At least one blank, then on to the next multiple of eight (never more than eight).
void AnsiTab() {
  for (int n = 0; n < 8; ++n) {
    ConsoleWrite(" ");
    if (ConsoleCursorX() % 8 == 0) break;
  }
}

// The text window becomes rows 1-24 again, the cells from the cursor to the window's
// end (or from its start to the cursor, both included) are blanked in the current
// colours, and the cursor stays where it was.
void AnsiEraseDisplay(int mode) {
  ScreenModel& screen = ConsoleScreen();
  int col = screen.ScreenCursorX();
  int row = std::min(screen.ScreenCursorY(), kAnsiTextBottom);
  ConsoleSetWindow(1, 1, 80, kAnsiTextBottom);
  uint8_t attr = ConsoleAttr();
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  if (mode == 0) {
    ScreenWriteAt(col, row, std::string(81 - col, ' '), fg, bg);
    for (int r = row + 1; r <= kAnsiTextBottom; ++r) ScreenWriteAt(1, r, std::string(80, ' '), fg, bg);
  } else {
    for (int r = 1; r < row; ++r) ScreenWriteAt(1, r, std::string(80, ' '), fg, bg);
    ScreenWriteAt(1, row, std::string(col, ' '), fg, bg);
  }
  ConsoleGotoXY(col, row);
}

// The text window becomes the rows given, within rows 1-24; without parameters rows
// 1-24. The cursor goes to the window's top-left.
void AnsiScrollRegion(const std::string& seq) {
  int top = 1, bottom = kAnsiTextBottom;
  if (!seq.empty()) {
    size_t semi = seq.find(';');
    top = AnsiAtLeastOne(AnsiValue(seq.substr(0, semi)));
    if (semi != std::string::npos && semi + 1 < seq.size()) bottom = AnsiValue(seq.substr(semi + 1));
  }
  bottom = std::min(bottom, kAnsiTextBottom);
  if (top >= bottom) return;
  ConsoleSetWindow(1, top, 80, bottom);
}

bool RunRevisionEscape(char c) {
  if (c == 'H') ConsoleGotoXY(1, 1);
  return false;
}

// ESC "[" ... "n": the cursor position goes back to the caller's terminal.
void RunRevisionControl(char final, const std::string&) {
  if (final != 'n' || Door.LocalOnly) return;
  SerialSend("\x1b[" + std::to_string(ConsoleCursorY()) + ";" + std::to_string(ConsoleCursorX()) + "R");
}

bool AnsiIgnores(char) { return false; }
