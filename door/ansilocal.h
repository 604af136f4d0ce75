#pragma once
// The local ANSI interpreter: shows on the local console a text that carries ANSI
// escape sequences as the caller's terminal shows it. It keeps its state between
// calls, so a sequence may be split over several writes.

#include <cstdint>
#include <string>
#include <string_view>

struct LocalAnsiState {
  bool InEscape = false;
  bool InCsi = false;
  // ESC "(" or ESC ")" seen (the os2 door): the next byte names a character set.
  bool InCharset = false;
  std::string Sequence;
  bool Bold = false;
  uint8_t Fg = 15;
  uint8_t Bg = 0;
  uint8_t SavedCol = 1, SavedRow = 1;
  uint8_t SavedAttr = 0x0F;
};

extern LocalAnsiState LocalAnsi;

// Back to the start state: outside any sequence, white on black (console too).
void LocalAnsiReset();
void LocalAnsiWrite(std::string_view text);
