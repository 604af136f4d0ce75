// The os2 door's local ANSI interpreter: a state machine fed one byte at a time, as
// the dos door's, with more of the VT100 set: tab stops, character-set designations
// (ESC "(" / ESC ")" and one byte, no effect), index and reverse index (ESC "D",
// ESC "M"), erase below and above, the scrolling region. Cursor moves are clamped to
// the text window instead of being dropped. Plain text is collected and written to
// the console in one piece. The cursor report is not answered.
#include "door/ansilocal.h"

#include <algorithm>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/text.h"

LocalAnsiState LocalAnsi;

namespace {

constexpr char kEsc = 27;
constexpr size_t kMaxSequence = 255;
constexpr size_t kMaxColourParams = 4;
constexpr std::string_view kFinals = "ABCDHJKPcfglmnrsu";
// Bytes that end a control sequence without effect.
constexpr std::string_view kDropsSequence = " \n\r<=h!LM";
constexpr int kTextBottom = 24;
constexpr int kLastTabStop = 80;

// ESC "(" or ESC ")" seen: the next byte names a character set.
bool InCharset = false;

int Value(std::string_view text) { return TextToInt(text).value; }
int AtLeastOne(int n) { return n < 1 ? 1 : n; }

uint8_t PcColour(int digit) {
  static constexpr uint8_t colours[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return colours[digit & 7];
}

// Window-relative, clamped into the window.
void MoveTo(int col, int row) {
  const Window& w = ConsoleScreen().GetWindow();
  ConsoleGotoXY(std::clamp(col, 1, w.Width()), std::clamp(row, 1, w.Height()));
}
void MoveBy(int dx, int dy) { MoveTo(ConsoleCursorX() + dx, ConsoleCursorY() + dy); }

// Tab stops at columns 9, 17, ..., 73 and 80; no blanks are written.
void Tab() {
  int col = ConsoleCursorX();
  int next = std::min((col - 1) / 8 * 8 + 9, kLastTabStop);
  MoveTo(std::max(next, col), ConsoleCursorY());
}

// ESC "[" row ";" column "H" (or "f").
void CursorPosition(const std::string& seq) {
  size_t semi = seq.find(';');
  int row = Value(semi == std::string::npos ? seq : seq.substr(0, semi));
  int col = semi == std::string::npos ? 1 : Value(seq.substr(semi + 1));
  if (row == 0) return MoveTo(1, 1);
  if (col > 80 || row > 25) return;
  MoveTo(col, row);
}

// ESC "[J"/"[0J": the rows from the cursor's to the last in light grey on black;
// ESC "[1J": the rows from the first to the cursor's, black background. The text
// window is rows 1-24 again afterwards and the cursor stays where it was. The cursor
// is kept here, not in the position ESC "7" or ESC "[s" saved, which a terminal keeps
// across an erase: a later ESC "[u" goes back where the caller's cursor goes.
void EraseDisplay(int mode) {
  ScreenModel& screen = ConsoleScreen();
  int col = screen.ScreenCursorX();
  int row = std::min(screen.ScreenCursorY(), kTextBottom);
  if (mode == 0) {
    ConsoleSetAttr(0x07);
  } else {
    ConsoleSetBg(0);
  }
  int fg = ConsoleAttr() & 0x0F;
  int from = mode == 0 ? row : 1, to = mode == 0 ? kTextBottom : row;
  for (int r = from; r <= to; ++r) ScreenWriteAt(1, r, std::string(80, ' '), fg, 0);
  ConsoleSetWindow(1, 1, 80, kTextBottom);
  ConsoleGotoXY(col, row);
}

// ESC "[" top ";" bottom "r": the text window becomes those rows (at most row 24).
void ScrollRegion(const std::string& seq) {
  size_t semi = seq.find(';');
  int top = Value(seq.substr(0, semi));
  int bottom = semi == std::string::npos ? 0 : Value(seq.substr(semi + 1));
  if (top <= 0 || bottom <= 0) return;
  ConsoleSetWindow(1, top, 80, std::min(bottom, kTextBottom));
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

// ESC "[" ... "m": up to four parameters; the door's current colours follow.
void SelectColours(const std::string& seq) {
  std::string rest = seq;
  size_t count = static_cast<size_t>(std::count(seq.begin(), seq.end(), ';')) + 1;
  for (size_t n = 0; n < std::min(count, kMaxColourParams); ++n) ApplyColourParam(Value(SplitAt(';', rest)));
  Door.CurrentFg = LocalAnsi.Fg;
  Door.CurrentBg = LocalAnsi.Bg;
}

void SaveCursor() {
  LocalAnsi.SavedCol = static_cast<uint8_t>(ConsoleCursorX());
  LocalAnsi.SavedRow = static_cast<uint8_t>(ConsoleCursorY());
}

void RestoreSavedCursor() { MoveTo(LocalAnsi.SavedCol, LocalAnsi.SavedRow); }

void RunControl(char final, const std::string& seq) {
  switch (final) {
    case 'A': MoveBy(0, -AtLeastOne(Value(seq))); break;  // cursor up
    case 'B': MoveBy(0, AtLeastOne(Value(seq))); break;   // cursor down
    case 'C': MoveBy(AtLeastOne(Value(seq)), 0); break;   // cursor forward
    case 'D': {                                            // cursor back
      int n = AtLeastOne(Value(seq));
      if (n <= 80) MoveBy(-n, 0);
      break;
    }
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
    case 'r': ScrollRegion(seq); break;
    case 's': SaveCursor(); break;
    case 'u': RestoreSavedCursor(); break;
    default: break;  // "n" (cursor report), "P", "c", "g", "l": nothing
  }
}

void EndSequence() {
  LocalAnsi.InEscape = LocalAnsi.InCsi = false;
  InCharset = false;
  LocalAnsi.Sequence.clear();
}

// The byte after a lone ESC.
void RunEscape(char c) {
  switch (c) {
    case '[': LocalAnsi.InCsi = true; return;
    case '(':
    case ')': InCharset = true; return;
    case 'A': MoveBy(0, -1); break;
    case 'B': MoveBy(0, 1); break;
    case 'C': MoveBy(1, 0); break;
    case 'D': ConsoleScrollUp(); break;  // index
    case 'M':                            // reverse index
      ConsoleScrollDown();
      MoveTo(1, 1);
      break;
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
  EndSequence();
}

// Inside ESC "[": parameter bytes collect until a final letter runs the sequence.
void CollectControl(char c) {
  LocalAnsiState& s = LocalAnsi;
  if (c == kEsc) {  // a new sequence; the one collected is dropped
    s.Sequence.clear();
    s.InCsi = false;
    return;
  }
  if (kDropsSequence.find(c) != std::string_view::npos) return EndSequence();
  if (kFinals.find(c) == std::string_view::npos) {
    if (s.Sequence.size() < kMaxSequence) s.Sequence += c;
    return;
  }
  std::string params = std::move(s.Sequence);
  EndSequence();
  RunControl(c, params);
}

// The byte after ESC "(" or ESC ")" names a character set ("0", "1", "2", "A", "B",
// "U"); the console has one set, so it ends the designation without effect. Any other
// byte ends it too, as on the caller's terminal, which takes exactly one byte there:
// waiting on for one of the six would swallow the text in between and leave this
// screen out of step with the caller's.
void EndCharset() { EndSequence(); }

bool Ignored(char c) { return c == 0 || c == 7 || c == 15; }

}  // namespace

void LocalAnsiReset() {
  LocalAnsi = LocalAnsiState{};
  InCharset = false;
  ConsoleSetFg(LocalAnsi.Fg);
  ConsoleSetBg(LocalAnsi.Bg);
}

void LocalAnsiWrite(std::string_view text) {
  std::string plain;
  auto flush = [&plain] {
    if (plain.empty()) return;
    ConsoleWrite(plain);
    plain.clear();
  };
  for (char c : text) {
    if (InCharset) {
      EndCharset();
    } else if (LocalAnsi.InCsi) {
      CollectControl(c);
    } else if (LocalAnsi.InEscape) {
      RunEscape(c);
    } else if (c == kEsc) {
      flush();
      LocalAnsi.InEscape = true;
    } else if (c == '\t') {
      flush();
      Tab();
    } else if (c == '\f') {
      flush();
      ConsoleClear();
    } else if (!Ignored(c)) {
      plain += c;
    }
  }
  flush();
}
