// The local ANSI interpreter: a small state machine fed one byte at a time. Plain
// bytes go to the console, collected and written in one piece; ESC starts a
// sequence, ESC "[" a control sequence whose parameter bytes are collected until a
// final byte runs it. Cursor moves are relative to the console's text window. Its
// colours are its own (Fg, Bg, Bold). Where the door revisions read a sequence
// differently, the revision's rule decides (ansilocal_rules.h).
#include "door/ansilocal.h"

#include <algorithm>

#include "console/console.h"
#include "door/ansilocal_rules.h"
#include "door/doorstate.h"

LocalAnsiState LocalAnsi;

namespace {

constexpr char kEsc = 27;
constexpr size_t kMaxSequence = 255;
constexpr size_t kMaxColourParams = 4;

// The PC colour for an ANSI colour digit (30-37 / 40-47).
uint8_t PcColour(int digit) {
  static constexpr uint8_t colours[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return colours[digit & 7];
}

void MoveBy(int dx, int dy) { AnsiMoveTo(ConsoleCursorX() + dx, ConsoleCursorY() + dy); }

// ESC "[" row ";" column "H" (or "f").
void CursorPosition(const std::string& seq) {
  size_t semi = seq.find(';');
  int row = AnsiValue(semi == std::string::npos ? seq : seq.substr(0, semi));
  int col = semi == std::string::npos ? 1 : AnsiValue(seq.substr(semi + 1));
  if (row == 0 && kLocalAnsiRules.rowZeroHomes) return AnsiMoveTo(1, 1);
  row = AnsiAtLeastOne(row);
  col = AnsiAtLeastOne(col);
  if (col > 80 || row > 25) return;
  AnsiMoveTo(col, row);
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
  for (size_t n = 0; n < std::min(count, kMaxColourParams); ++n) ApplyColourParam(AnsiValue(SplitAt(';', rest)));
  if (kLocalAnsiRules.coloursAreTheDoors) {
    Door.CurrentFg = LocalAnsi.Fg;
    Door.CurrentBg = LocalAnsi.Bg;
  }
}

void SaveCursor() {
  LocalAnsi.SavedCol = static_cast<uint8_t>(ConsoleCursorX());
  LocalAnsi.SavedRow = static_cast<uint8_t>(ConsoleCursorY());
}

void RestoreSavedCursor() { AnsiMoveTo(LocalAnsi.SavedCol, LocalAnsi.SavedRow); }

// Cursor up, down, forward and back by the revision's count.
void MoveCursor(char final, const std::string& seq) {
  int n = AnsiMoveCount(final, AnsiValue(seq));
  if (n == 0) return;
  if (final == 'A') MoveBy(0, -n);
  if (final == 'B') MoveBy(0, n);
  if (final == 'C') MoveBy(n, 0);
  if (final == 'D') MoveBy(-n, 0);
}

void RunControl(char final, const std::string& seq) {
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D': MoveCursor(final, seq); break;
    case 'H':
    case 'f': CursorPosition(seq); break;
    case 'J': {  // erase in display
      int mode = AnsiValue(seq);
      if (mode == 2) ConsoleClear();
      if (mode == 0 || mode == 1) AnsiEraseDisplay(mode);
      break;
    }
    case 'K': ConsoleClearEol(); break;  // erase in line
    case 'm': SelectColours(seq); break;
    case 'r': AnsiScrollRegion(seq); break;
    case 's': SaveCursor(); break;
    case 'u': RestoreSavedCursor(); break;
    default: RunRevisionControl(final, seq); break;
  }
}

void EndSequence() {
  LocalAnsi.InEscape = LocalAnsi.InCsi = LocalAnsi.InCharset = false;
  LocalAnsi.Sequence.clear();
}

// The byte after a lone ESC.
void RunEscape(char c) {
  switch (c) {
    case '[': LocalAnsi.InCsi = true; return;
    case 'A': MoveBy(0, -1); break;
    case 'B': MoveBy(0, 1); break;
    case 'C': MoveBy(1, 0); break;
    case 'K': ConsoleClearEol(); break;
    case '7':
      SaveCursor();
      LocalAnsi.SavedAttr = ConsoleAttr();
      break;
    case '8':
      RestoreSavedCursor();
      ConsoleSetAttr(LocalAnsi.SavedAttr);
      break;
    default:
      if (RunRevisionEscape(c)) return;
      break;
  }
  EndSequence();
}

// Inside ESC "[": parameter bytes collect until a final byte runs the sequence.
void CollectControl(char c) {
  LocalAnsiState& s = LocalAnsi;
  if (c == kEsc && kLocalAnsiRules.escRestartsSequence) {
    s.Sequence.clear();
    s.InCsi = false;
    return;
  }
  if (kLocalAnsiRules.dropsSequence.find(c) != std::string_view::npos) return EndSequence();
  if (kLocalAnsiRules.finals.find(c) == std::string_view::npos) {
    if (s.Sequence.size() < kMaxSequence) s.Sequence += c;
    return;
  }
  std::string params = std::move(s.Sequence);
  EndSequence();
  RunControl(c, params);
}

}  // namespace

void LocalAnsiReset() {
  LocalAnsi = LocalAnsiState{};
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
    if (LocalAnsi.InCharset) {
      EndSequence();  // the byte that names a character set (ansilocal_rules.h)
    } else if (LocalAnsi.InCsi) {
      CollectControl(c);
    } else if (LocalAnsi.InEscape) {
      RunEscape(c);
    } else if (c == kEsc) {
      flush();
      LocalAnsi.InEscape = true;
    } else if (c == '\t') {
      flush();
      AnsiTab();
    } else if (c == '\f') {
      flush();
      ConsoleClear();
    } else if (!AnsiIgnores(c)) {
      plain += c;
    }
  }
  flush();
}
