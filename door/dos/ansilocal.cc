// The local ANSI interpreter: a small state machine fed one byte at a time. Plain
// bytes go to the console; ESC starts a sequence, ESC "[" a control sequence whose
// parameter bytes are collected until one of the final letters below runs it. Cursor
// moves are relative to the console's text window and are dropped when they would
// leave it. Its colours are its own (Fg, Bg, Bold) and do not touch the door's
// CurrentFg/CurrentBg.
#include "door/ansilocal.h"

#include <algorithm>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/serial.h"
#include "door/text.h"

LocalAnsiState LocalAnsi;

namespace {

constexpr char kEsc = 27;
constexpr size_t kMaxSequence = 255;
constexpr size_t kMaxColourParams = 4;
// The letters that end a control sequence; any other byte is collected.
constexpr std::string_view kFinals = "ABCDHfJKmnrsu";
// The door's text window; row 25 is the status line.
constexpr int kTextTop = 1, kTextBottom = 24;

int Value(std::string_view text) { return TextToInt(text).value; }
int AtLeastOne(int n) { return n < 1 ? 1 : n; }
// A count of rows or columns to move: at least one, and never more than a screen holds.
int MoveCount(std::string_view text) { return std::min(AtLeastOne(Value(text)), 255); }

// The PC colour for an ANSI colour digit (30-37 / 40-47).
uint8_t PcColour(int digit) {
  static constexpr uint8_t colours[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return colours[digit & 7];
}

void MoveBy(int dx, int dy) { ConsoleGotoXY(ConsoleCursorX() + dx, ConsoleCursorY() + dy); }

// TAB: at least one blank, then on to the next multiple of eight (never more than eight).
void Tab() {
  for (int n = 0; n < 8; ++n) {
    ConsoleWrite(" ");
    if (ConsoleCursorX() % 8 == 0) break;
  }
}

// ESC "[" row ";" column "H" (or "f").
void CursorPosition(const std::string& seq) {
  size_t semi = seq.find(';');
  int row = Value(semi == std::string::npos ? seq : seq.substr(0, semi));
  int col = semi == std::string::npos ? 1 : Value(seq.substr(semi + 1));
  row = AtLeastOne(row);
  col = AtLeastOne(col);
  if (col > 80 || row > 25) return;
  ConsoleGotoXY(col, row);
}

// ESC "[J" / "[0J" (below) and "[1J" (above): the text window becomes rows 1-24 again,
// the cells from the cursor to the window's end (or from its start to the cursor,
// both included) are blanked in the current colours, and the cursor stays where it was.
void EraseDisplay(int mode) {
  ScreenModel& screen = ConsoleScreen();
  int col = screen.ScreenCursorX();
  int row = std::min(screen.ScreenCursorY(), kTextBottom);
  ConsoleSetWindow(1, kTextTop, 80, kTextBottom);
  uint8_t attr = ConsoleAttr();
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  if (mode == 0) {
    ScreenWriteAt(col, row, std::string(81 - col, ' '), fg, bg);
    for (int r = row + 1; r <= kTextBottom; ++r) ScreenWriteAt(1, r, std::string(80, ' '), fg, bg);
  } else {
    for (int r = kTextTop; r < row; ++r) ScreenWriteAt(1, r, std::string(80, ' '), fg, bg);
    ScreenWriteAt(1, row, std::string(col, ' '), fg, bg);
  }
  ConsoleGotoXY(col, row);
}

// ESC "[" top ";" bottom "r": the text window becomes those rows, within rows 1-24;
// without parameters rows 1-24. The cursor goes to the window's top-left.
void ScrollRegion(const std::string& seq) {
  int top = kTextTop, bottom = kTextBottom;
  if (!seq.empty()) {
    size_t semi = seq.find(';');
    top = AtLeastOne(Value(seq.substr(0, semi)));
    if (semi != std::string::npos && semi + 1 < seq.size()) bottom = Value(seq.substr(semi + 1));
  }
  bottom = std::min(bottom, kTextBottom);
  if (top >= bottom) return;
  ConsoleSetWindow(1, top, 80, bottom);
}

void ApplyColourParam(int param) {
  LocalAnsiState& s = LocalAnsi;
  if (param == 0) {
    s.Bold = false;
    s.Fg = 7;
    s.Bg = 0;
  } else if (param == 1) {
    s.Bold = true;
  } else if (param == 2) {
    s.Bold = false;
  } else if (param == 4) {
    s.Fg = 1;  // underline is shown as blue
    s.Bold = false;
  } else if (param == 7) {
    s.Bg = 7;  // reverse is shown as black on light grey
    if (s.Fg == 7) s.Fg = 0;
  } else if (param >= 30 && param <= 37) {
    s.Fg = PcColour(param - 30);
  } else if (param >= 40 && param <= 47) {
    s.Bg = PcColour(param - 40);
  }
  if (s.Bold) s.Fg |= 8;
  ConsoleSetFg(s.Fg);
  ConsoleSetBg(s.Bg);
}

// ESC "[" ... "m": up to four parameters (an empty sequence is one 0); any further
// ones are ignored.
void SelectColours(const std::string& seq) {
  std::string rest = seq;
  size_t count = static_cast<size_t>(std::count(seq.begin(), seq.end(), ';')) + 1;
  for (size_t n = 0; n < std::min(count, kMaxColourParams); ++n) ApplyColourParam(Value(SplitAt(';', rest)));
}

// ESC "[" ... "n": the cursor position goes back to the caller's terminal.
void ReportCursor() {
  if (Door.LocalOnly) return;
  SerialSend(std::string{kEsc} + "[" + std::to_string(ConsoleCursorY()) + ";" + std::to_string(ConsoleCursorX()) +
             "R");
}

void SaveCursor() {
  LocalAnsi.SavedCol = static_cast<uint8_t>(ConsoleCursorX());
  LocalAnsi.SavedRow = static_cast<uint8_t>(ConsoleCursorY());
}

void RestoreSavedCursor() { ConsoleGotoXY(LocalAnsi.SavedCol, LocalAnsi.SavedRow); }

void RunControl(char final, const std::string& seq) {
  switch (final) {
    case 'A': MoveBy(0, -MoveCount(seq)); break;  // cursor up
    case 'B': MoveBy(0, MoveCount(seq)); break;   // cursor down
    case 'C': MoveBy(MoveCount(seq), 0); break;   // cursor forward
    case 'D': MoveBy(-MoveCount(seq), 0); break;  // cursor back
    case 'H':
    case 'f': CursorPosition(seq); break;
    case 'J': {  // erase in display
      int mode = Value(seq);
      if (mode == 2) ConsoleClear();
      if (mode == 0 || mode == 1) EraseDisplay(mode);
      break;
    }
    case 'K': ConsoleClearEol(); break;  // erase in line
    case 'm': SelectColours(seq); break;
    case 'n': ReportCursor(); break;
    case 'r': ScrollRegion(seq); break;
    case 's': SaveCursor(); break;
    case 'u': RestoreSavedCursor(); break;
    default: break;
  }
}

// The byte after a lone ESC.
void RunEscape(char c) {
  switch (c) {
    case '[': LocalAnsi.InCsi = true; return;
    case 'A': MoveBy(0, -1); break;
    case 'B': MoveBy(0, 1); break;
    case 'C': MoveBy(1, 0); break;
    case 'H': ConsoleGotoXY(1, 1); break;
    case 'K': ConsoleClearEol(); break;
    case '7':
      SaveCursor();
      LocalAnsi.SavedAttr = ConsoleAttr();
      break;
    case '8':
      RestoreSavedCursor();
      ConsoleSetAttr(LocalAnsi.SavedAttr);
      break;
    default: break;
  }
  LocalAnsi.InEscape = false;
}

// Inside ESC "[": parameter bytes collect until a final letter runs the sequence.
void CollectControl(char c) {
  LocalAnsiState& s = LocalAnsi;
  if (kFinals.find(c) == std::string_view::npos) {
    if (s.Sequence.size() < kMaxSequence) s.Sequence += c;
    return;
  }
  std::string params = std::move(s.Sequence);
  s.Sequence.clear();
  s.InEscape = s.InCsi = false;
  RunControl(c, params);
}

// Plain text up to the next byte that needs interpreting, in one console write.
size_t WritePlain(std::string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && text[end] != kEsc && text[end] != '\t' && text[end] != '\f') ++end;
  ConsoleWrite(text.substr(from, end - from));
  return end;
}

}  // namespace

void LocalAnsiReset() {
  LocalAnsi = LocalAnsiState{};
  ConsoleSetFg(LocalAnsi.Fg);
  ConsoleSetBg(LocalAnsi.Bg);
}

void LocalAnsiWrite(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (LocalAnsi.InCsi) {
      CollectControl(text[i++]);
    } else if (LocalAnsi.InEscape) {
      RunEscape(text[i++]);
    } else if (text[i] == kEsc) {
      LocalAnsi.InEscape = true;
      ++i;
    } else if (text[i] == '\t') {
      Tab();
      ++i;
    } else if (text[i] == '\f') {
      ConsoleClear();
      ++i;
    } else {
      i = WritePlain(text, i);
    }
  }
}
