#pragma once
// Turns the console's screen model into the bytes that make a UTF-8 ANSI terminal
// show it: code page 437 as Unicode, colours as SGR colours (foreground 0-7 as 30-37,
// 8-15 as 90-97, background 40-47, the blink bit as blink), positions as CUP. It
// remembers the frame it last drew and the terminal's cursor and pen, so each call
// sends only the cells that changed. The first call, and the first after Invalidate
// or a size change, clears the terminal and draws everything.
//
// Pure: it returns the bytes and writes nothing. Autowrap is assumed off (the terminal
// sets DECAWM off for the run), so drawing the last column never scrolls.

#include <array>
#include <string>

#include "console/screen.h"

class Renderer {
 public:
  // The terminal's size; only the part of the 80 x 25 screen that fits is drawn.
  void SetViewport(int cols, int rows);
  // The terminal's contents are unknown: the next Render redraws everything.
  void Invalidate() { valid_ = false; }
  // The bytes from the last frame to this one; empty when nothing changed.
  std::string Render(const ScreenModel& screen);

 private:
  bool Visible(int col, int row) const { return col <= cols_ && row <= rows_; }
  void MoveTo(std::string& out, int col, int row);
  void SetPen(std::string& out, uint8_t attr);
  void DrawCell(std::string& out, int col, const Cell& cell);
  // Unchanged cells between the terminal's cursor and col on its row that are cheaper
  // to write again than a cursor move is, or 0.
  int ShortGap(int col, int row) const;

  std::array<Cell, kScreenCols * kScreenRows> drawn_{};
  bool valid_ = false;
  int cols_ = kScreenCols, rows_ = kScreenRows;
  // The terminal's state: cursor position (0 when unknown), pen (-1 unknown), cursor shown.
  int termCol_ = 0, termRow_ = 0;
  int pen_ = -1;
  bool cursorShown_ = false;
};
