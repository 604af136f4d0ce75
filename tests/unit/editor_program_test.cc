// vorblan's start-up check, frame, header and menu.

#include <gtest/gtest.h>

#include "editor/editorprogram.h"
#include "editor/editorscreens.h"
#include "game/screens.h"
#include "tests/unit/editor_fixture.h"

namespace {

std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

TEST_F(EditorTest, MissingWordFileShowsTheMessageAndEnds) {
  WriteFile("TEMP.$$$", "left over");
  Keys("");
  EXPECT_EQ(EditorMain(), 0);
  EXPECT_TRUE(Editor.QuitRequested);
  EXPECT_EQ(Row(1), Padded(" The data file (WORDS.DAT) *MUST* exists in the current directory!"));
  EXPECT_EQ(ConsoleScreen().At(2, 1).attr & 0x0F, 12);
  EXPECT_EQ(ConsoleScreen().At(3, 1).attr & 0x0F, 4);
  EXPECT_EQ(ConsoleScreen().At(29, 1).attr & 0x0F, 14) << "MUST in yellow";
  EXPECT_EQ(ConsoleCursorY(), 3) << "two line ends after the message";
  EXPECT_FALSE(Exists("TEMP.$$$"));
  EXPECT_FALSE(Exists("words.dat")) << "the editor creates no word file";
  EXPECT_EQ(LeftoverKeys(), kSpareKeys) << "no key is read";
}

TEST_F(EditorTest, PresentWordFileInAnyCaseDrawsTheFrame) {
  WriteFile("WORDS.DAT", "");  // empty, upper case: still the word file
  WriteFile("temp.$$$", "left over");
  CheckDataFile();
  EXPECT_FALSE(Editor.QuitRequested);
  EXPECT_FALSE(Exists("temp.$$$"));
  EXPECT_EQ(ReadFile("WORDS.DAT"), "");
  EXPECT_FALSE(Exists("words.dat"));

  EXPECT_EQ(Row(1), Padded(""));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Row(2 + i), Padded(PrintedText(kFrameRows[i]))) << "row " << 2 + i;
  for (int row = 7; row <= 17; ++row) EXPECT_EQ(Row(row), Padded("")) << "open row " << row;
  for (int i = 15; i < 22; ++i) EXPECT_EQ(Row(3 + i), Padded(PrintedText(kFrameRows[i]))) << "row " << 3 + i;
  EXPECT_EQ(Row(25), Padded(""));
}

TEST_F(EditorTest, HeaderShowsLogoTitleAndVersionInTheWindow) {
  SetEditorWindow();
  DrawEditorHeader();
  // The window starts at screen column 3, the header at its column 2.
  std::string logo2 = PrintedText(kLogoRows[1]) + "    Word File";
  std::string logo3 = PrintedText(kLogoRows[2]) + "    Editor";
  EXPECT_EQ(WindowText(2, 1, PrintedText(kLogoRows[0]).size()), PrintedText(kLogoRows[0]));
  EXPECT_EQ(WindowText(2, 2, logo2.size()), logo2);
  EXPECT_EQ(WindowText(2, 3, logo3.size()), logo3);
  EXPECT_EQ(WindowFg(static_cast<int>(logo2.size()), 2), 12);
  std::string byLine = "          Written By:               \xDF\xDF\xDF  ";
  EXPECT_EQ(WindowText(2, 4, byLine.size()), byLine);
  EXPECT_NE(WindowText(2 + static_cast<int>(byLine.size()), 4, 1), " ") << "an author name follows";
  std::string version = "          Version: 1.0                   Compiled Dec. 04, 1997";
  EXPECT_EQ(WindowText(2, 5, version.size() + 1), version + " ");
  EXPECT_EQ(Row(3), Padded("")) << "nothing outside the window";
}

TEST_F(EditorTest, MenuTakesChoicesInEitherCaseAndIgnoresOtherKeys) {
  WriteWords(Numbered(2));
  CheckDataFile();
  std::string before = ReadFile("words.dat");
  ino_t inode = Inode("words.dat");
  // "x" and "?" only rewrite the prompt; "l" lists (Esc leaves the listing, not the
  // editor); "e" walks the words ("q" at the first keeps them all); Esc quits.
  Keys("x?l\x1b" "eq" "\x1b");
  while (!Editor.QuitRequested) EditorMenu();
  EXPECT_EQ(LeftoverKeys(), kSpareKeys);
  EXPECT_NE(Inode("words.dat"), inode) << "the walk rewrote the file";
  EXPECT_EQ(ReadFile("words.dat"), before);
  EXPECT_EQ(Row(1), Padded("")) << "quitting clears the whole screen";
  EXPECT_EQ(Row(2), Padded(""));
  EXPECT_EQ(ConsoleAttr() & 0x0F, 7);
  EXPECT_EQ(ConsoleScreen().GetWindow().y2, 25) << "the full screen is the window again";
}

}  // namespace
