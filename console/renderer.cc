#include "console/renderer.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"

namespace {
constexpr int kMaxGap = 4;  // a cursor move costs about as much as rewriting 4 cells

int Index(int col, int row) { return (row - 1) * kScreenCols + (col - 1); }

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// The ANSI colour of a PC colour: the PC counts blue, green, cyan, red; ANSI red,
// green, yellow, blue.
int AnsiColour(int pc) {
  static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ansi[pc & 7];
}

// SGR parameter of a PC colour: 0-7 plain, 8-15 the bright (aixterm) range.
int ForegroundSgr(int fg) { return fg < 8 ? 30 + AnsiColour(fg) : 90 + AnsiColour(fg - 8); }
}  // namespace

void Renderer::SetViewport(int cols, int rows) {
  cols = std::clamp(cols, 1, kScreenCols);
  rows = std::clamp(rows, 1, kScreenRows);
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  valid_ = false;
}

// CUP (ECMA-48 8.3.21), the column left out when it is 1.
void Renderer::MoveTo(std::string& out, int col, int row) {
  out += "\x1b[";
  AppendNumber(out, row);
  if (col != 1) {
    out += ';';
    AppendNumber(out, col);
  }
  out += 'H';
  termCol_ = col;
  termRow_ = row;
}

// SGR (ECMA-48 8.3.117): only the parts that differ from the terminal's pen; turning
// blink off needs a reset, after which both colours are given again.
void Renderer::SetPen(std::string& out, uint8_t attr) {
  if (pen_ == attr) return;
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  bool blink = (attr & 0x80) != 0;
  bool reset = pen_ < 0 || ((pen_ & 0x80) != 0 && !blink);
  out += "\x1b[";
  std::string params;
  if (reset) params += "0;";
  if (blink && (reset || (pen_ & 0x80) == 0)) params += "5;";
  if (reset || (pen_ & 0x0F) != fg) params += std::to_string(ForegroundSgr(fg)) + ";";
  if (reset || ((pen_ >> 4) & 0x07) != bg) params += std::to_string(40 + AnsiColour(bg)) + ";";
  params.pop_back();
  out += params;
  out += 'm';
  pen_ = attr;
}

void Renderer::DrawCell(std::string& out, int col, const Cell& cell) {
  SetPen(out, cell.attr);
  cp437::AppendUtf8(out, cell.ch);
  // At the last column the cursor stays put without autowrap; treat it as unknown.
  if (col < kScreenCols) {
    termCol_ = col + 1;
  } else {
    termCol_ = termRow_ = 0;
  }
}

int Renderer::ShortGap(int col, int row) const {
  if (termRow_ != row || termCol_ <= 0 || termCol_ >= col || col - termCol_ > kMaxGap) return 0;
  for (int c = termCol_; c < col; ++c)
    if (drawn_[Index(c, row)].attr != pen_) return 0;
  return col - termCol_;
}

std::string Renderer::Render(const ScreenModel& screen) {
  std::string out;
  bool full = !valid_;
  if (full) {
    // A known start: default pen, a cleared terminal, the cursor hidden while drawing.
    out += "\x1b[?25l\x1b[0m\x1b[2J";
    cursorShown_ = false;
    pen_ = -1;
    termCol_ = termRow_ = 0;
  }
  // Each cell is read from the model once, so what is recorded as drawn is what was
  // sent, even if another thread writes the status row meanwhile.
  for (int row = 1; row <= kScreenRows; ++row) {
    // Most frames change a cell or two: a row that is as drawn is passed over whole.
    static_assert(sizeof(Cell) == 2, "cells compare as bytes");
    if (!full && std::memcmp(&drawn_[Index(1, row)], screen.RowCells(row), kScreenCols * sizeof(Cell)) == 0)
      continue;
    for (int col = 1; col <= kScreenCols; ++col) {
      Cell cell = screen.At(col, row);
      Cell& drawn = drawn_[Index(col, row)];
      if (!Visible(col, row) || (!full && cell == drawn)) {
        drawn = cell;
        continue;
      }
      if (cursorShown_) {
        out += "\x1b[?25l";
        cursorShown_ = false;
      }
      if (int gap = ShortGap(col, row); gap > 0) {
        for (int c = col - gap; c < col; ++c) DrawCell(out, c, drawn_[Index(c, row)]);
      } else if (termCol_ != col || termRow_ != row) {
        MoveTo(out, col, row);
      }
      DrawCell(out, col, cell);
      drawn = cell;
    }
  }
  valid_ = true;

  int col = screen.ScreenCursorX(), row = screen.ScreenCursorY();
  if (!Visible(col, row)) {  // the cursor is off a small terminal: kept hidden
    if (cursorShown_) out += "\x1b[?25l";
    cursorShown_ = false;
    return out;
  }
  if (termCol_ != col || termRow_ != row) MoveTo(out, col, row);
  if (!cursorShown_) {
    out += "\x1b[?25h";
    cursorShown_ = true;
  }
  return out;
}
