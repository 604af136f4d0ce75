// The terminal mirror: what the renderer sends is played into a terminal emulator and
// the emulator's screen must show the model, cell by cell, after every frame.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/cp437.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "tests/unit/console_vterm.h"

namespace {

uint8_t Attr(int fg, int bg) { return static_cast<uint8_t>(fg | (bg << 4)); }

// Every visible cell of the emulator against the model: glyph, colours, blink; and
// the cursor at the model's cursor, shown.
::testing::AssertionResult ShowsModel(const VtermScreen& term, const ScreenModel& model, int cols = kScreenCols,
                                      int rows = kScreenRows) {
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const Cell& cell = model.At(col, row);
      char32_t want = cp437::ToUnicode(cell.ch);
      int fg = PaletteIndex(cell.attr & 0x0F), bg = PaletteIndex((cell.attr >> 4) & 0x07);
      bool blink = (cell.attr & 0x80) != 0;
      if (term.Char(col, row) != want || term.Fg(col, row) != fg || term.Bg(col, row) != bg ||
          term.Blink(col, row) != blink) {
        return ::testing::AssertionFailure()
               << "cell (" << col << "," << row << "): byte " << int(cell.ch) << " attr " << int(cell.attr)
               << " shown as U+" << std::hex << uint32_t(term.Char(col, row)) << std::dec << " fg "
               << term.Fg(col, row) << " bg " << term.Bg(col, row) << " blink " << term.Blink(col, row);
      }
    }
  }
  if (term.ScrolledOff() != 0) return ::testing::AssertionFailure() << "the terminal scrolled";
  if (model.ScreenCursorY() <= rows) {
    if (term.CursorCol() != model.ScreenCursorX() || term.CursorRow() != model.ScreenCursorY())
      return ::testing::AssertionFailure() << "cursor at (" << term.CursorCol() << "," << term.CursorRow()
                                           << "), model (" << model.ScreenCursorX() << ","
                                           << model.ScreenCursorY() << ")";
    if (!term.CursorVisible()) return ::testing::AssertionFailure() << "cursor hidden";
  }
  return ::testing::AssertionSuccess();
}

// Autowrap off, as the console's terminal sets it before the first frame.
constexpr std::string_view kNoWrap = "\x1b[?7l";

// All 256 bytes in all colour pairs, blinking and not, over the whole screen.
ScreenModel EveryGlyphAndColour() {
  ScreenModel s;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      int n = (row - 1) * kScreenCols + col - 1;
      uint8_t ch = static_cast<uint8_t>(n % 256);
      uint8_t attr = static_cast<uint8_t>((n * 7 + n / 256) % 256);
      s.WriteAt(col, row, std::string(1, static_cast<char>(ch)), attr);
    }
  }
  s.GotoXY(17, 9);
  return s;
}

TEST(ConsoleRenderer, FirstFrameDrawsEveryGlyphAndColour) {
  ScreenModel model = EveryGlyphAndColour();
  VtermScreen term(kScreenCols, kScreenRows);
  term.Feed("old contents of the sysop's terminal\r\n\x1b[44mmore");
  Renderer r;
  term.Feed(kNoWrap);
  term.Feed(r.Render(model));
  EXPECT_TRUE(ShowsModel(term, model));
}

TEST(ConsoleRenderer, GlyphsOfTheCodePage) {
  struct Case {
    uint8_t byte;
    char32_t shown;
  };
  const Case cases[] = {{0, U' '},        {1, U'\u263A'},   {3, U'\u2665'},   {13, U'\u266A'},
                        {27, U'\u2190'},  {65, U'A'},       {127, U'\u2302'}, {130, U'\u00E9'},
                        {176, U'\u2591'}, {196, U'\u2500'}, {201, U'\u2554'}, {219, U'\u2588'},
                        {225, U'\u00DF'}, {250, U'\u00B7'}, {254, U'\u25A0'}, {255, U'\u00A0'}};
  for (const Case& c : cases) EXPECT_EQ(uint32_t(cp437::ToUnicode(c.byte)), uint32_t(c.shown)) << int(c.byte);
}

TEST(ConsoleRenderer, TypedCharactersMapBackToTheirBytes) {
  for (int b = 32; b < 256; ++b) {
    if (b == 127) continue;
    auto back = cp437::FromUnicode(cp437::ToUnicode(static_cast<uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  for (int b = 0; b < 32; ++b)
    EXPECT_FALSE(cp437::FromUnicode(cp437::ToUnicode(static_cast<uint8_t>(b))) && b != 0) << b;
  EXPECT_FALSE(cp437::FromUnicode(U'\u2302').has_value()) << "the glyph of 127 is not Delete";
}

// Random work on the model, as the door and the editor do it, mirrored frame by frame.
TEST(ConsoleRenderer, FollowsTheModelThroughRandomEdits) {
  std::mt19937 rng(1993);
  ScreenModel model;
  VtermScreen term(kScreenCols, kScreenRows);
  Renderer r;
  term.Feed(kNoWrap);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 400; ++step) {
    int edits = 1 + pick(6);
    for (int e = 0; e < edits; ++e) {
      switch (pick(9)) {
        case 0: model.SetWindow(1 + pick(40), 1 + pick(12), 41 + pick(40), 13 + pick(13)); break;
        case 1: model.SetAttr(static_cast<uint8_t>(pick(256))); break;
        case 2: model.Clear(); break;
        case 3: model.GotoXY(1 + pick(80), 1 + pick(25)); break;
        case 4: {
          std::string text;
          for (int i = pick(120); i > 0; --i) text += static_cast<char>(pick(3) ? 32 + pick(95) : pick(256));
          model.Write(text);
          break;
        }
        case 5: model.WriteAt(1 + pick(80), 1 + pick(25), std::string(1 + pick(30), static_cast<char>(pick(256))),
                              static_cast<uint8_t>(pick(256))); break;
        case 6: model.ScrollUp(static_cast<uint8_t>(pick(256))); break;
        case 7: model.ClearEol(); break;
        case 8: model.Write("\r\n"); break;
      }
    }
    term.Feed(r.Render(model));
    ASSERT_TRUE(ShowsModel(term, model)) << "after step " << step;
  }
}

TEST(ConsoleRenderer, OneChangedCellCostsFewBytesAndNoChangeCostsNone) {
  ScreenModel model = EveryGlyphAndColour();
  VtermScreen term(kScreenCols, kScreenRows);
  Renderer r;
  term.Feed(kNoWrap);
  std::string first = r.Render(model);
  term.Feed(first);
  EXPECT_GT(first.size(), 2000u);
  EXPECT_EQ(r.Render(model), "") << "nothing changed, nothing sent";

  model.WriteAt(40, 20, "\xdb", Attr(12, 1));
  std::string second = r.Render(model);
  term.Feed(second);
  EXPECT_LT(second.size(), 64u) << second;  // a whole row would be hundreds
  EXPECT_TRUE(ShowsModel(term, model));

  model.GotoXY(3, 4);  // the cursor alone: a cursor move, no cells
  std::string moved = r.Render(model);
  term.Feed(moved);
  EXPECT_EQ(moved, "\x1b[4;3H");
  EXPECT_TRUE(ShowsModel(term, model));
}

TEST(ConsoleRenderer, ATypedLineIsSentAsTextNotCellByCell) {
  ScreenModel model;
  VtermScreen term(kScreenCols, kScreenRows);
  Renderer r;
  term.Feed(kNoWrap);
  term.Feed(r.Render(model));
  model.SetAttr(Attr(14, 1));
  model.GotoXY(10, 5);
  model.Write("Hello, sysop");
  std::string frame = r.Render(model);
  term.Feed(frame);
  EXPECT_NE(frame.find("Hello, sysop"), std::string::npos) << frame;
  EXPECT_LT(frame.size(), 12u + 40u) << frame;
  EXPECT_TRUE(ShowsModel(term, model));
}

TEST(ConsoleRenderer, BottomRightCellDoesNotScroll) {
  ScreenModel model;
  VtermScreen term(kScreenCols, kScreenRows);
  Renderer r;
  term.Feed(kNoWrap);
  term.Feed(r.Render(model));
  model.WriteAt(1, 1, "top", Attr(7, 0));
  model.WriteAt(75, 25, "12:34", Attr(0, 3));
  term.Feed(r.Render(model));
  EXPECT_TRUE(ShowsModel(term, model));
}

TEST(ConsoleRenderer, SmallTerminalShowsWhatFitsWithoutScrolling) {
  ScreenModel model = EveryGlyphAndColour();
  model.SetWindow(1, 1, 80, 25);
  model.GotoXY(10, 25);  // the cursor is on the row the terminal lacks
  VtermScreen term(kScreenCols, 24);
  Renderer r;
  r.SetViewport(kScreenCols, 24);
  term.Feed(kNoWrap);
  term.Feed(r.Render(model));
  EXPECT_TRUE(ShowsModel(term, model, kScreenCols, 24));
  EXPECT_FALSE(term.CursorVisible()) << "a cursor off the terminal is hidden";

  model.WriteAt(1, 25, "status line", Attr(0, 3));
  model.GotoXY(2, 2);
  term.Feed(r.Render(model));
  EXPECT_TRUE(ShowsModel(term, model, kScreenCols, 24));
}

TEST(ConsoleRenderer, InvalidateRedrawsATerminalThatWasDisturbed) {
  ScreenModel model = EveryGlyphAndColour();
  VtermScreen term(kScreenCols, kScreenRows);
  Renderer r;
  term.Feed(kNoWrap);
  term.Feed(r.Render(model));
  term.Feed("\x1b[2J\x1b[5;5Hsomeone else wrote here\x1b[?25l\x1b[41m");  // e.g. a message from write(1)
  r.Invalidate();
  term.Feed(r.Render(model));
  EXPECT_TRUE(ShowsModel(term, model));
}

}  // namespace

TEST(ConsoleRenderer, PcColoursShowAsTheirAnsiColours) {
  ScreenModel model;
  model.WriteAt(1, 1, "R", Attr(4, 1));   // red on blue
  model.WriteAt(2, 1, "Y", Attr(14, 6));  // yellow on brown
  Renderer renderer;
  VtermScreen term(kScreenCols, kScreenRows);
  term.Feed(renderer.Render(model));
  EXPECT_EQ(term.Fg(1, 1), 1);   // ANSI red
  EXPECT_EQ(term.Bg(1, 1), 4);   // ANSI blue
  EXPECT_EQ(term.Fg(2, 1), 11);  // bright yellow
  EXPECT_EQ(term.Bg(2, 1), 3);   // ANSI yellow (the PC's brown)
}
