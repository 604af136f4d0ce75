#pragma once
// The local console's truth: an 80 x 25 screen of cells (a code page 437 character
// byte and an attribute byte, foreground + 16 x background), a text window, a cursor
// and the current colours. Every console operation works on this model, so a test
// can run headless and read the screen back; a terminal mirror only copies it.
// Positions are 1-based; the cursor is kept in screen coordinates.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct Window {
  int x1 = 1, y1 = 1, x2 = kScreenCols, y2 = kScreenRows;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};

class ScreenModel {
 public:
  ScreenModel();

  // Window corners in screen coordinates; invalid corners are ignored. Cursor to its top-left.
  void SetWindow(int x1, int y1, int x2, int y2);
  const Window& GetWindow() const { return window_; }

  void Clear();     // the window in blanks of the current colours, cursor top-left
  void ClearEol();  // blanks from the cursor to the window's right edge
  void GotoXY(int col, int row);  // window-relative; outside the window: ignored
  int CursorX() const { return cx_ - window_.x1 + 1; }  // window-relative
  int CursorY() const { return cy_ - window_.y1 + 1; }
  int ScreenCursorX() const { return cx_; }
  int ScreenCursorY() const { return cy_; }

  void SetFg(int fg) { attr_ = static_cast<uint8_t>((attr_ & 0xF0) | (fg & 0x0F)); }
  void SetBg(int bg) { attr_ = static_cast<uint8_t>((attr_ & 0x0F) | ((bg & 0x07) << 4)); }
  uint8_t Attr() const { return attr_; }
  void SetAttr(uint8_t attr) { attr_ = attr; }

  // Text at the cursor. BEL counts a beep, BS moves left (not past the window's left
  // edge, erasing nothing), CR to the left column, LF one row down; wraps at the right
  // edge; below the last row the window scrolls up.
  void Write(std::string_view text);

  // Characters with the given attribute from (col, row) on, ignoring the window;
  // cursor and current colours unchanged; nothing beyond column 80.
  void WriteAt(int col, int row, std::string_view text, uint8_t attr);

  void ScrollUp(uint8_t fillAttr);    // the window up one row, the new bottom row blank
  void ScrollDown(uint8_t fillAttr);  // the window down one row, the new top row blank

  const Cell& At(int col, int row) const { return cells_[Index(col, row)]; }
  // The 80 cells of a screen row, for whole-row comparisons.
  const Cell* RowCells(int row) const { return &cells_[Index(1, row)]; }
  // The characters of a screen row as bytes (80 of them).
  std::string RowText(int row) const;

  // Beeps since the last call (a mirror turns them into the terminal's bell).
  int TakeBeeps();

 private:
  static int Index(int col, int row) { return (row - 1) * kScreenCols + (col - 1); }
  void LineFeed();

  std::array<Cell, kScreenCols * kScreenRows> cells_{};
  Window window_{};
  int cx_ = 1, cy_ = 1;
  uint8_t attr_ = 0x07;
  int beeps_ = 0;
};
