// The console's screen model: window, cursor, control characters, wrapping, scrolling
// and direct writes, read back cell by cell.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"

namespace {

uint8_t Attr(int fg, int bg) { return static_cast<uint8_t>(fg | (bg << 4)); }

// The characters of row `row` from column `from` to column `to`.
std::string Cols(const ScreenModel& s, int row, int from, int to) {
  return s.RowText(row).substr(from - 1, to - from + 1);
}

struct Pos {
  int x, y;
  bool operator==(const Pos&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pos& p) { return o << "(" << p.x << "," << p.y << ")"; }
Pos WindowCursor(const ScreenModel& s) { return {s.CursorX(), s.CursorY()}; }
Pos ScreenCursor(const ScreenModel& s) { return {s.ScreenCursorX(), s.ScreenCursorY()}; }

// A screen whose every cell is 'x' in white on blue, so blanks and untouched cells show.
ScreenModel Marked() {
  ScreenModel s;
  s.SetAttr(Attr(15, 1));
  for (int row = 1; row <= kScreenRows; ++row) s.WriteAt(1, row, std::string(kScreenCols, 'x'), Attr(15, 1));
  return s;
}

TEST(ConsoleScreen, ControlCharactersInsideAWindow) {
  struct Case {
    const char* name;
    std::string text;
    Pos cursor;          // window-relative after the write
    std::string row1;    // window row 1, columns 1-10 of the window
  };
  // Window columns 11-20, rows 5-8 of the screen.
  const Case cases[] = {
      {"plain text advances", "abc", {4, 1}, "abcxxxxxxx"},
      {"BS moves left, erases nothing", "abc\b\b", {2, 1}, "abcxxxxxxx"},
      {"BS then text overwrites", "abc\bZ", {4, 1}, "abZxxxxxxx"},
      {"BS stops at the window's left edge", "a\b\b\b\b", {1, 1}, "axxxxxxxxx"},
      {"CR goes to the window's left column", "abc\rZ", {2, 1}, "Zbcxxxxxxx"},
      {"LF keeps the column", "ab\n", {3, 2}, "abxxxxxxxx"},
      {"BEL takes no cell", "a\ab", {3, 1}, "abxxxxxxxx"},
  };
  for (const Case& c : cases) {
    ScreenModel s = Marked();
    s.SetWindow(11, 5, 20, 8);
    s.Write(c.text);
    EXPECT_EQ(WindowCursor(s), c.cursor) << c.name;
    EXPECT_EQ(Cols(s, 5, 11, 20), c.row1) << c.name;
    EXPECT_EQ(Cols(s, 5, 1, 10), std::string(10, 'x')) << c.name << ": left of the window";
  }
}

TEST(ConsoleScreen, BelIsCountedAsABeep) {
  ScreenModel s;
  s.Write("\a\ax\a");
  EXPECT_EQ(s.TakeBeeps(), 3);
  EXPECT_EQ(s.TakeBeeps(), 0);
}

TEST(ConsoleScreen, WrapsAtTheWindowsRightEdge) {
  ScreenModel s = Marked();
  s.SetWindow(11, 5, 20, 8);
  s.SetAttr(Attr(14, 0));
  s.Write("0123456789AB");
  EXPECT_EQ(Cols(s, 5, 11, 20), "0123456789");
  EXPECT_EQ(Cols(s, 6, 11, 12), "AB");
  EXPECT_EQ(s.At(21, 5).ch, 'x') << "nothing written right of the window";
  EXPECT_EQ(WindowCursor(s), (Pos{3, 2}));
}

TEST(ConsoleScreen, FullLastRowScrollsTheWindowOnly) {
  ScreenModel s = Marked();
  s.SetWindow(11, 5, 20, 7);
  s.SetAttr(Attr(7, 0));
  s.Clear();
  s.Write("row one\r\nrow two\r\nrow three!");  // the third row is filled to the edge
  s.SetAttr(Attr(2, 4));
  s.Write("Z");
  // The window moved up one row when the third row filled; the new row is blank in
  // the colours current at the time of the scroll.
  EXPECT_EQ(Cols(s, 5, 11, 20), "row two   ");
  EXPECT_EQ(Cols(s, 6, 11, 20), "row three!");
  EXPECT_EQ(Cols(s, 7, 11, 20), "Z         ");
  EXPECT_EQ(s.At(12, 7).attr, Attr(7, 0));
  EXPECT_EQ(s.At(11, 7).attr, Attr(2, 4));
  EXPECT_EQ(WindowCursor(s), (Pos{2, 3}));
  for (int row : {4, 8}) EXPECT_EQ(Cols(s, row, 11, 20), std::string(10, 'x')) << "row " << row;
  EXPECT_EQ(Cols(s, 5, 1, 10), std::string(10, 'x'));
}

TEST(ConsoleScreen, LineFeedOnTheLastRowScrollsWithTheCurrentColours) {
  ScreenModel s;
  s.SetWindow(1, 1, 80, 24);
  s.WriteAt(1, 25, "status", Attr(0, 3));
  s.Write("top");
  s.SetAttr(Attr(7, 1));
  for (int i = 0; i < 23; ++i) s.Write("\n");
  EXPECT_EQ(s.RowText(1).substr(0, 3), "top");
  s.Write("\n");
  EXPECT_EQ(s.RowText(1).substr(0, 3), "   ");
  EXPECT_EQ(s.At(1, 24).attr, Attr(7, 1));
  EXPECT_EQ(s.RowText(25).substr(0, 6), "status") << "the status row is outside the window";
  EXPECT_EQ(ScreenCursor(s), (Pos{4, 24}));
}

TEST(ConsoleScreen, ClearAndClearEolStayInsideTheWindow) {
  ScreenModel s = Marked();
  s.SetWindow(11, 5, 20, 8);
  s.SetAttr(Attr(1, 2));
  s.GotoXY(4, 2);
  s.ClearEol();
  EXPECT_EQ(Cols(s, 6, 10, 21), "xxxx       x");
  EXPECT_EQ(s.At(14, 6).attr, Attr(1, 2));
  EXPECT_EQ(WindowCursor(s), (Pos{4, 2})) << "ClearEol leaves the cursor";
  s.Clear();
  for (int row = 5; row <= 8; ++row) EXPECT_EQ(Cols(s, row, 10, 21), "x          x") << row;
  EXPECT_EQ(Cols(s, 4, 11, 20), std::string(10, 'x'));
  EXPECT_EQ(Cols(s, 9, 11, 20), std::string(10, 'x'));
  EXPECT_EQ(ScreenCursor(s), (Pos{11, 5}));
}

TEST(ConsoleScreen, GotoIsWindowRelativeAndIgnoresPositionsOutside) {
  ScreenModel s;
  s.SetWindow(11, 5, 20, 8);
  s.GotoXY(3, 2);
  EXPECT_EQ(ScreenCursor(s), (Pos{13, 6}));
  for (Pos p : {Pos{0, 1}, Pos{1, 0}, Pos{11, 1}, Pos{1, 5}, Pos{-3, -3}}) {
    s.GotoXY(p.x, p.y);
    EXPECT_EQ(WindowCursor(s), (Pos{3, 2})) << "goto " << p;
  }
  s.GotoXY(10, 4);
  EXPECT_EQ(ScreenCursor(s), (Pos{20, 8}));
}

TEST(ConsoleScreen, InvalidWindowCornersAreIgnored) {
  const int bad[][4] = {{0, 1, 80, 24}, {1, 0, 80, 24}, {1, 1, 81, 24}, {1, 1, 80, 26},
                        {30, 1, 20, 24}, {1, 10, 80, 9}, {-5, -5, 10, 10}};
  for (const auto& w : bad) {
    ScreenModel s;
    s.SetWindow(5, 5, 60, 20);
    s.GotoXY(3, 3);
    s.SetWindow(w[0], w[1], w[2], w[3]);
    Window got = s.GetWindow();
    EXPECT_EQ((Pos{got.x1, got.y1}), (Pos{5, 5})) << w[0] << "," << w[1] << "," << w[2] << "," << w[3];
    EXPECT_EQ((Pos{got.x2, got.y2}), (Pos{60, 20}));
    EXPECT_EQ(WindowCursor(s), (Pos{3, 3})) << "an ignored window leaves the cursor";
  }
  ScreenModel s;
  s.GotoXY(40, 12);
  s.SetWindow(7, 7, 7, 7);  // a one-cell window is valid
  EXPECT_EQ(ScreenCursor(s), (Pos{7, 7}));
  s.Write("ab");  // every character wraps and scrolls the one cell
  EXPECT_EQ(s.At(7, 7).ch, ' ');
  EXPECT_EQ(s.At(8, 7).ch, ' ');
}

TEST(ConsoleScreen, WriteAtIgnoresWindowCursorAndColoursAndStopsAtColumn80) {
  ScreenModel s;
  s.SetWindow(1, 1, 80, 24);
  s.SetAttr(Attr(7, 0));
  s.GotoXY(5, 5);
  s.WriteAt(76, 25, "ABCDEFGH", Attr(14, 1));
  EXPECT_EQ(Cols(s, 25, 76, 80), "ABCDE");
  EXPECT_EQ(s.At(80, 25).attr, Attr(14, 1));
  EXPECT_EQ(s.RowText(1).substr(0, 3), "   ") << "nothing spills onto another row";
  EXPECT_EQ(ScreenCursor(s), (Pos{5, 5}));
  EXPECT_EQ(s.Attr(), Attr(7, 0));
  for (Pos p : {Pos{1, 0}, Pos{1, 26}, Pos{0, 3}, Pos{81, 3}}) {
    ScreenModel before = s;
    s.WriteAt(p.x, p.y, "zz", Attr(4, 4));
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(s.RowText(row), before.RowText(row)) << p;
  }
}

TEST(ConsoleScreen, ScrollDownOpensABlankTopRowInTheWindow) {
  ScreenModel s = Marked();
  s.SetWindow(11, 5, 20, 7);
  s.WriteAt(11, 5, "first", Attr(7, 0));
  s.ScrollDown(Attr(0, 0));
  EXPECT_EQ(Cols(s, 5, 11, 20), std::string(10, ' '));
  EXPECT_EQ(Cols(s, 6, 11, 15), "first");
  EXPECT_EQ(Cols(s, 8, 11, 20), std::string(10, 'x')) << "below the window";
}

}  // namespace
