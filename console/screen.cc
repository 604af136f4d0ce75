#include "console/screen.h"

ScreenModel::ScreenModel() { cells_.fill(Cell{}); }

void ScreenModel::SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kScreenCols || y2 > kScreenRows || x1 > x2 || y1 > y2) return;
  window_ = Window{x1, y1, x2, y2};
  cx_ = x1;
  cy_ = y1;
}

void ScreenModel::Clear() {
  for (int row = window_.y1; row <= window_.y2; ++row)
    for (int col = window_.x1; col <= window_.x2; ++col) cells_[Index(col, row)] = Cell{' ', attr_};
  cx_ = window_.x1;
  cy_ = window_.y1;
}

void ScreenModel::ClearEol() {
  for (int col = cx_; col <= window_.x2; ++col) cells_[Index(col, cy_)] = Cell{' ', attr_};
}

void ScreenModel::GotoXY(int col, int row) {
  if (col < 1 || row < 1 || col > window_.Width() || row > window_.Height()) return;
  cx_ = window_.x1 + col - 1;
  cy_ = window_.y1 + row - 1;
}

void ScreenModel::LineFeed() {
  if (cy_ < window_.y2) {
    ++cy_;
  } else {
    ScrollUp(attr_);
  }
}

void ScreenModel::Write(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    switch (byte) {
      case 7: ++beeps_; break;
      case 8: if (cx_ > window_.x1) --cx_; break;
      case 10: LineFeed(); break;
      case 13: cx_ = window_.x1; break;
      default:
        cells_[Index(cx_, cy_)] = Cell{byte, attr_};
        if (++cx_ > window_.x2) {
          cx_ = window_.x1;
          LineFeed();
        }
    }
  }
}

void ScreenModel::WriteAt(int col, int row, std::string_view text, uint8_t attr) {
  if (row < 1 || row > kScreenRows || col < 1) return;
  for (char c : text) {
    if (col > kScreenCols) break;
    cells_[Index(col++, row)] = Cell{static_cast<uint8_t>(c), attr};
  }
}

void ScreenModel::ScrollUp(uint8_t fillAttr) {
  for (int row = window_.y1; row < window_.y2; ++row)
    for (int col = window_.x1; col <= window_.x2; ++col) cells_[Index(col, row)] = cells_[Index(col, row + 1)];
  for (int col = window_.x1; col <= window_.x2; ++col) cells_[Index(col, window_.y2)] = Cell{' ', fillAttr};
}

void ScreenModel::ScrollDown(uint8_t fillAttr) {
  for (int row = window_.y2; row > window_.y1; --row)
    for (int col = window_.x1; col <= window_.x2; ++col) cells_[Index(col, row)] = cells_[Index(col, row - 1)];
  for (int col = window_.x1; col <= window_.x2; ++col) cells_[Index(col, window_.y1)] = Cell{' ', fillAttr};
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= kScreenCols; ++col) text += static_cast<char>(At(col, row).ch);
  return text;
}

int ScreenModel::TakeBeeps() {
  int n = beeps_;
  beeps_ = 0;
  return n;
}
