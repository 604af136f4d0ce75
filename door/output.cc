// The door output operations both flavours share; each flavour's own versions of the
// rest (DoorWrite, the pipe codes, colours, cursor, pause) live in door/<flavour>/.
#include "door/output.h"

#include <charconv>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/serial.h"
#include "platform/idle.h"

namespace {
constexpr char kEsc = 27;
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

std::string BackgroundSequence(int bg) {
  std::string seq{kEsc};
  seq += "[4";
  seq += static_cast<char>('0' + AnsiDigit(bg));
  seq += 'm';
  return seq;
}

CursorMove::CursorMove(int x, int y) {
  char* out = bytes_;
  char* end = bytes_ + sizeof bytes_;
  *out++ = kEsc;
  *out++ = '[';
  out = std::to_chars(out, end, y).ptr;
  *out++ = ';';
  out = std::to_chars(out, end, x).ptr;
  *out++ = 'H';
  size_ = static_cast<size_t>(out - bytes_);
}

void DoorSend(std::string_view bytes) {
  if (!Door.LocalOnly) SerialSend(bytes);
}

void DoorNewLine() { DoorWriteLn(""); }

void DoorWritePipeLn(std::string_view text) {
  DoorWritePipe(text);
  DoorNewLine();
}

void DoorSetColors(int fg, int bg) {
  DoorSetColor(fg);
  DoorSetBackground(bg);
}

void DoorClearScreen() {
  if (!Door.AnsiOn) {
    DoorNewLine();
    return;
  }
  DoorSend(std::string{kEsc} + "[2J");
  ConsoleClear();
  Door.LineCount = 1;
}

void SendAnswerFirst() {
  // With a key already in hand, what is queued goes out together with its answer, in
  // one write, at the next wait.
  if (Door.LocalOnly || SerialInputBuffered() || ConsoleKeyQueued()) return;
  bool answer = Door.AnswerDue;
  Door.AnswerDue = false;
  if (SerialSendQueued() && answer && ConsoleHasTerminal()) idle::StepAside(kMirrorPauseMs);
}
