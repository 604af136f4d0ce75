// The os2 door's rules in the local ANSI interpreter, more of the VT100 set: cursor
// moves are clamped to the text window instead of being dropped, tab stops without
// blanks, character-set designations (ESC "(" / ESC ")" and one byte, no effect),
// index and reverse index (ESC "D", ESC "M"), its own erase below and above and
// scrolling region, bytes that end a sequence unrun, ESC starting a sequence anew,
// NUL, BEL and SI shown as nothing, and the door's colours following ESC "[...m".
// The cursor report is not answered.
#include <algorithm>

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/ansilocal_rules.h"

const LocalAnsiRules kLocalAnsiRules = {"ABCDHJKPcfglmnrsu", " \n\r<=h!LM", true, true, true};

namespace {
constexpr int kLastTabStop = 80;
}  // namespace

void AnsiMoveTo(int col, int row) {
  const Window& w = ConsoleScreen().GetWindow();
  ConsoleGotoXY(std::clamp(col, 1, w.Width()), std::clamp(row, 1, w.Height()));
}

// Cursor back by more than a row's width does not move at all.
int AnsiMoveCount(char final, int n) {
  n = AnsiAtLeastOne(n);
  return final == 'D' && n > 80 ? 0 : n;
}

// Tab stops at columns 9, 17, ..., 73 and 80; no blanks are written.
void AnsiTab() {
  int col = ConsoleCursorX();
  int next = std::min((col - 1) / 8 * 8 + 9, kLastTabStop);
  AnsiMoveTo(std::max(next, col), ConsoleCursorY());
}

// Below: the rows from the cursor's to the last in light grey on black; above: the
// rows from the first to the cursor's, black background. The text window is rows
// 1-24 again afterwards and the cursor stays where it was. The cursor is kept here,
// not in the position ESC "7" or ESC "[s" saved, which a terminal keeps across an
// erase: a later ESC "[u" goes back where the caller's cursor goes.
void AnsiEraseDisplay(int mode) {
  ScreenModel& screen = ConsoleScreen();
  int col = screen.ScreenCursorX();
  int row = std::min(screen.ScreenCursorY(), kAnsiTextBottom);
  if (mode == 0) {
    ConsoleSetAttr(0x07);
  } else {
    ConsoleSetBg(0);
  }
  int fg = ConsoleAttr() & 0x0F;
  int from = mode == 0 ? row : 1, to = mode == 0 ? kAnsiTextBottom : row;
  for (int r = from; r <= to; ++r) ScreenWriteAt(1, r, std::string(80, ' '), fg, 0);
  ConsoleSetWindow(1, 1, 80, kAnsiTextBottom);
  ConsoleGotoXY(col, row);
}

// The text window becomes those rows (at most row 24); both must be given.
void AnsiScrollRegion(const std::string& seq) {
  size_t semi = seq.find(';');
  int top = AnsiValue(seq.substr(0, semi));
  int bottom = semi == std::string::npos ? 0 : AnsiValue(seq.substr(semi + 1));
  if (top <= 0 || bottom <= 0) return;
  ConsoleSetWindow(1, top, 80, std::min(bottom, kAnsiTextBottom));
}

// The byte after ESC "(" or ESC ")" names a character set ("0", "1", "2", "A", "B",
// "U"); the console has one set, so it ends the designation without effect. Any other
// byte ends it too, as on the caller's terminal, which takes exactly one byte there:
// waiting on for one of the six would swallow the text in between and leave this
// screen out of step with the caller's.
bool RunRevisionEscape(char c) {
  switch (c) {
    case '(':
    case ')': LocalAnsi.InCharset = true; return true;
    case 'D': ConsoleScrollUp(); break;  // index
    case 'M':                            // reverse index
      ConsoleScrollDown();
      AnsiMoveTo(1, 1);
      break;
    default: break;
  }
  return false;
}

// "n" (cursor report), "P", "c", "g", "l": nothing.
void RunRevisionControl(char, const std::string&) {}

bool AnsiIgnores(char c) { return c == 0 || c == 7 || c == 15; }
