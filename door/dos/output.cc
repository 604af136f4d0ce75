// The dos door's text output: a text goes through the local ANSI interpreter only
// while ANSI is on, colours and cursor moves need ANSI, "|CR" breaks the line.
#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"
#include "door/serial.h"
#include "door/text.h"

namespace {
constexpr char kEsc = 27;
constexpr std::string_view kBuiltInPause = "|09>> |15Paused Hit a Key |09<<";

void Send(std::string_view bytes) { DoorSend(bytes); }
}  // namespace

void DoorWrite(std::string_view text) {
  Send(text);
  if (Door.AnsiOn) {
    LocalAnsiWrite(text);
  } else {
    ConsoleWrite(text);
  }
}

void DoorWriteLn(std::string_view text) {
  if (!Door.LocalOnly) {
    std::string line(text);
    line += "\r\n";
    SerialSend(line);
  }
  if (Door.AnsiOn) {
    std::string local(text);
    local += "\n\r";
    LocalAnsiWrite(local);
  } else {
    ConsoleWriteLn(text);
  }
  if (++Door.LineCount == 24) {
    if (Door.PagePause) DoorPause();
    Door.LineCount = 1;
  }
}

void DoorWritePipe(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '|') {
      DoorWrite(text.substr(i, 1));
      ++i;
      continue;
    }
    std::string_view code = text.substr(i + 1, 2);
    if (code == "CR") {
      DoorNewLine();
      i += 3;
      continue;
    }
    TextNumber n = TextToInt(code);
    if (!code.empty() && n.ok) {
      if (n.value >= 1 && n.value <= 15) {
        DoorSetColor(n.value);
      } else if (n.value >= 16 && n.value <= 23) {
        DoorSetBackground(n.value - 16);
      }
      i += 1 + code.size();
      continue;
    }
    DoorWrite("|");
    ++i;
  }
}

void DoorSetColor(int fg) {
  if (!Door.AnsiOn) return;
  fg &= 0x0F;
  std::string seq = ForegroundSequence(fg, Door.CurrentBg);
  ConsoleSetFg(fg);
  Door.CurrentFg = static_cast<uint8_t>(fg);
  Send(seq);
}

void DoorSetBackground(int bg) {
  if (!Door.AnsiOn) return;
  bg &= 0x07;
  ConsoleSetBg(bg);
  Door.CurrentBg = static_cast<uint8_t>(bg);
  Send(BackgroundSequence(bg));
}

void DoorGotoXY(int x, int y) {
  if (!Door.AnsiOn) return;
  ConsoleGotoXY(x, y);
  Door.LineCount = static_cast<int16_t>(y);
  Send(CursorMove(x, y).Bytes());
}

void DoorClearEol() {
  if (Door.AnsiOn) Send(std::string{kEsc} + "[K");
  ConsoleClearEol();
}

void DoorPause() {
  uint8_t fg = Door.CurrentFg, bg = Door.CurrentBg;
  Door.LineCount = 1;
  DoorWritePipe(Door.PauseText.empty() ? kBuiltInPause : std::string_view(Door.PauseText));
  while (DoorReadKey() == kLineFeed) {
  }
  int back = Door.PauseText.empty() ? 23 : VisibleLength(Door.PauseText);
  for (int i = 0; i < back; ++i) DoorWrite("\b");
  DoorClearEol();
  DoorSetColors(fg, bg);
}
