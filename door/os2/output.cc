// The os2 door's text output. Every text also goes through the local ANSI
// interpreter, whether the caller has ANSI or not, and colours change on the local
// console even without ANSI. Pipe codes: |00 resets to light grey on black, |01-|15
// foreground, |16-|23 background, "|cr" (small letters) breaks the line while "|CR"
// shows as text, |32 and up show as text; a bar and the bytes 14, 15 start a raw run
// in which every code shows as text, a bar and 15, 14 end it.
#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"

namespace {
constexpr char kEsc = 27;
constexpr std::string_view kBuiltInPause = "|09>> |15Paused Hit a Key |09<<";
constexpr std::string_view kRawOn = "\x0E\x0F", kRawOff = "\x0F\x0E";
constexpr int kLastCallerRow = 24;

bool AnsiToCaller() { return !Door.LocalOnly && Door.AnsiOn; }

// Runs of plain text go out whole, one send per run.
struct PipeRun {
  std::string pending;
  void Flush() {
    if (pending.empty()) return;
    DoorWrite(pending);
    pending.clear();
  }
};

void PipeColour(int value) {
  if (value == 0) {
    DoorSetBackground(0);
    DoorSetColor(7);
  } else if (value <= 15) {
    DoorSetColor(value);
  } else if (value <= 23) {
    DoorSetBackground(value - 16);
  }
  // |24-|31 would name bright backgrounds that no ANSI sequence of the door sends:
  // they are taken out of the text and change nothing.
}
}  // namespace

void DoorWrite(std::string_view text) {
  DoorSend(text);
  LocalAnsiWrite(text);
}

void DoorWriteLn(std::string_view text) {
  if (!Door.LocalOnly) {
    std::string line(text);
    line += "\r\n";
    DoorSend(line);
  }
  std::string local(text);
  local += "\n\r";
  LocalAnsiWrite(local);
  if (++Door.LineCount == 24) {
    if (Door.PagePause) DoorPause();
    Door.LineCount = 1;
  }
}

void DoorWritePipe(std::string_view text) {
  PipeRun run;
  bool raw = false;
  size_t i = 0;
  while (i < text.size()) {
    // A bar with fewer than two characters after it is a plain bar.
    if (text[i] != '|' || i + 2 >= text.size()) {
      run.pending += text[i++];
      continue;
    }
    std::string_view code = text.substr(i + 1, 2);
    TextNumber n = TextToInt(code);
    if (!n.ok) {
      if (code == kRawOff || code == kRawOn || (code == "cr" && !raw)) {
        if (code == "cr") {
          run.Flush();
          DoorNewLine();
        }
        raw = code == kRawOn ? true : code == kRawOff ? false : raw;
        i += 3;
      } else {
        run.pending += text[i++];
      }
      continue;
    }
    int value = n.value & 0xFF;
    if (value > 31 || raw) {
      run.pending += text[i++];
      continue;
    }
    run.Flush();
    PipeColour(value);
    i += 3;
  }
  run.Flush();
}

void DoorSetColor(int fg) {
  fg &= 0x0F;
  ConsoleSetFg(fg);
  Door.CurrentFg = static_cast<uint8_t>(fg);
  if (AnsiToCaller()) DoorSend(ForegroundSequence(fg, Door.CurrentBg));
}

void DoorSetBackground(int bg) {
  bg &= 0x07;
  ConsoleSetBg(bg);
  Door.CurrentBg = static_cast<uint8_t>(bg);
  if (AnsiToCaller()) DoorSend(BackgroundSequence(bg));
}

// Row 25 belongs to the status line.
void DoorGotoXY(int x, int y) {
  if (Door.StatusLineOn && y > kLastCallerRow) y = kLastCallerRow;
  ConsoleGotoXY(x, y);
  Door.LineCount = static_cast<int16_t>(y);
  if (AnsiToCaller())
    DoorSend(CursorMove(x % 1000, y % 1000).Bytes());
}

void DoorClearEol() {
  if (Door.AnsiOn) {
    DoorWrite(std::string("\r") + kEsc + "[K");
    return;
  }
  int column = ConsoleCursorX();
  std::string erase;
  for (int i = 0; i < column; ++i) erase += "\b \b";
  DoorWrite(erase);
}

void DoorPause() {
  uint8_t fg = Door.CurrentFg, bg = Door.CurrentBg;
  Door.LineCount = 1;
  DoorWritePipe(Door.PauseText.empty() ? kBuiltInPause : std::string_view(Door.PauseText));
  while (DoorReadKey() == kLineFeed) {
  }
  DoorClearEol();
  DoorSetColors(fg, bg);
}
