#pragma once
// Door output: every text the door or the game shows goes to both sides — the caller's
// terminal over the link (ANSI sequences for colours and cursor moves) and the local
// console — so the sysop sees what the caller sees. Pipe codes in a text ("|12")
// choose colours. Nothing is sent while Door.LocalOnly is set.

#include <cstdint>
#include <string>
#include <string_view>

void DoorWrite(std::string_view text);
void DoorWriteLn(std::string_view text);
void DoorNewLine();
void DoorWritePipe(std::string_view text);
void DoorWritePipeLn(std::string_view text);
void DoorSetColor(int fg);
void DoorSetBackground(int bg);
void DoorSetColors(int fg, int bg);
void DoorGotoXY(int x, int y);
void DoorClearScreen();
void DoorClearEol();
void DoorPause();

// The ANSI digit of a PC colour (0 black, 1 blue -> 4, 4 red -> 1, ...).
int AnsiDigit(int colour);
// The sequence DoorSetColor sends for `fg` on background `bg`.
std::string ForegroundSequence(int fg, int bg);
// The sequence DoorSetBackground sends for `bg` (0-7).
std::string BackgroundSequence(int bg);
// The cursor move DoorGotoXY sends (ESC [ row ; column H), built without the heap:
// a spinner sends two a frame.
class CursorMove {
 public:
  CursorMove(int x, int y);
  std::string_view Bytes() const { return {bytes_, size_}; }

 private:
  char bytes_[32];
  size_t size_ = 0;
};
// Sends bytes to the caller unless the door runs locally.
void DoorSend(std::string_view bytes);
// A key wait begins: what the program answered to the last key (its echo, a new
// screen) goes to the caller now, ahead of the looks at the line and the redraw of
// the sysop's screen, unless the next key is already in hand (then it goes with that
// key's answer). With a sysop's screen to redraw the door then steps aside until the
// next byte or for kMirrorPauseMs: the caller's side runs first, and a burst of keys
// is mirrored once. Output that answers no key (a spinner's frame) just goes out.
void SendAnswerFirst();
inline constexpr int kMirrorPauseMs = 1;
