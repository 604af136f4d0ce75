#include "door/output.h"

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/serial.h"
#include "door/text.h"

namespace {
constexpr char kEsc = 27;
constexpr std::string_view kBuiltInPause = "|09>> |15Paused Hit a Key |09<<";

void Send(std::string_view bytes) {
  if (!Door.LocalOnly) SerialSend(bytes);
}
}  // namespace

int AnsiDigit(int colour) {
  static constexpr int digits[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return digits[colour & 7];
}

std::string ForegroundSequence(int fg, int bg) {
  std::string seq{kEsc};
  seq += fg >= 8 ? "[1;3" : "[0;3";
  seq += static_cast<char>('0' + AnsiDigit(fg));
  // The reset "0" clears the background, so a dim colour sends it again.
  if (bg != 0 && fg < 8) {
    seq += ";4";
    seq += static_cast<char>('0' + AnsiDigit(bg));
  }
  seq += 'm';
  return seq;
}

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

void DoorNewLine() { DoorWriteLn(""); }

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

void DoorWritePipeLn(std::string_view text) {
  DoorWritePipe(text);
  DoorNewLine();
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
  std::string seq{kEsc};
  seq += "[4";
  seq += static_cast<char>('0' + AnsiDigit(bg));
  seq += 'm';
  ConsoleSetBg(bg);
  Door.CurrentBg = static_cast<uint8_t>(bg);
  Send(seq);
}

void DoorSetColors(int fg, int bg) {
  DoorSetColor(fg);
  DoorSetBackground(bg);
}

void DoorGotoXY(int x, int y) {
  if (!Door.AnsiOn) return;
  ConsoleGotoXY(x, y);
  Door.LineCount = static_cast<int16_t>(y);
  Send(std::string{kEsc} + "[" + std::to_string(y) + ";" + std::to_string(x) + "H");
}

void DoorClearScreen() {
  if (!Door.AnsiOn) {
    DoorNewLine();
    return;
  }
  Send(std::string{kEsc} + "[2J");
  ConsoleClear();
  Door.LineCount = 1;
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
