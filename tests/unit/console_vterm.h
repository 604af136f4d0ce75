#pragma once
// A terminal emulator (libvterm) standing in for the sysop's terminal in the console
// tests: the bytes the console sends go in, and its cells, colours and cursor are
// read back as a person at that terminal would see them.

#include <vterm.h>

#include <cstdint>
#include <string_view>

// The terminal's palette index of a PC colour: the PC's order is blue, green, cyan,
// red, ANSI's red, green, yellow, blue; 8-15 are the bright half of the palette.
inline int PaletteIndex(int pc) {
  static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (pc & 8) + ansi[pc & 7];
}

class VtermScreen {
 public:
  VtermScreen(int cols, int rows) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermScreen::OnProp;
    callbacks_.bell = &VtermScreen::OnBell;
    callbacks_.sb_pushline = &VtermScreen::OnScroll;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // The character shown at (col, row), 1-based; an empty cell reads as a blank.
  char32_t Char(int col, int row) const {
    VTermScreenCell cell = CellAt(col, row);
    return cell.chars[0] == 0 ? U' ' : cell.chars[0];
  }
  // Palette index of the cell's colours, -1 for the terminal's default colour.
  int Fg(int col, int row) const { return Index(CellAt(col, row).fg); }
  int Bg(int col, int row) const { return Index(CellAt(col, row).bg); }
  bool Blink(int col, int row) const { return CellAt(col, row).attrs.blink != 0; }

  int CursorCol() const { return Cursor().col + 1; }
  int CursorRow() const { return Cursor().row + 1; }
  bool CursorVisible() const { return cursorVisible_; }
  int Bells() const { return bells_; }
  // Rows that went off the top: the terminal scrolled.
  int ScrolledOff() const { return scrolledOff_; }

 private:
  VTermScreenCell CellAt(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }
  static int Index(const VTermColor& color) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
    return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : -2;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  static int OnProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<VtermScreen*>(user)->cursorVisible_ = value->boolean;
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }
  static int OnScroll(int, const VTermScreenCell*, void* user) {
    ++static_cast<VtermScreen*>(user)->scrolledOff_;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int bells_ = 0;
  int scrolledOff_ = 0;
};
