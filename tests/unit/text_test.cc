// The text helpers: the one number conversion of the door, trimming, splitting,
// visible length and centring, case, number texts and the two file helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "door/text.h"
#include "tests/support/door_fixture.h"

namespace {

struct NumberCase {
  std::string text;
  bool ok;
  int32_t value;
};

class TextToIntCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToIntCases, ConvertsOrFailsWithZero) {
  const NumberCase& c = GetParam();
  TextNumber n = TextToInt(c.text);
  EXPECT_EQ(n.ok, c.ok) << '"' << c.text << '"';
  EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Text, TextToIntCases,
    ::testing::Values(NumberCase{"12", true, 12}, NumberCase{" 12", true, 12}, NumberCase{"   7", true, 7},
                      NumberCase{"+7", true, 7}, NumberCase{"-0", true, 0}, NumberCase{"-15", true, -15},
                      NumberCase{"$1F", true, 31}, NumberCase{"$1f", true, 31}, NumberCase{"-$10", true, -16},
                      NumberCase{"$FFFFFFFF", true, -1}, NumberCase{"$100000000", false, 0},
                      NumberCase{"$", false, 0}, NumberCase{"$G", false, 0}, NumberCase{"12 ", false, 0},
                      NumberCase{"", false, 0}, NumberCase{"   ", false, 0}, NumberCase{"1A", false, 0},
                      NumberCase{"-", false, 0}, NumberCase{"+", false, 0}, NumberCase{"+ 5", false, 0},
                      NumberCase{"--5", false, 0}, NumberCase{"2147483647", true, 2147483647},
                      NumberCase{"2147483648", false, 0}, NumberCase{"-2147483648", true, INT32_MIN},
                      NumberCase{"-2147483649", false, 0}, NumberCase{"99999999999999999999", false, 0},
                      NumberCase{"0002400", true, 2400}, NumberCase{"1.5", false, 0}));

struct TrimCase {
  std::string text, left, right, both;
};

TEST(TextTrim, OnlyBlanksAtTheEndsGo) {
  const TrimCase cases[] = {
      {"", "", "", ""},
      {" ", "", "", ""},
      {"     ", "", "", ""},
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"abc", "abc", "abc", "abc"},
      {"\tx\t", "\tx\t", "\tx\t", "\tx\t"},  // a tab is not a blank
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimLeft(c.text), c.left) << '"' << c.text << '"';
    EXPECT_EQ(TrimRight(c.text), c.right) << '"' << c.text << '"';
    EXPECT_EQ(TrimBoth(c.text), c.both) << '"' << c.text << '"';
  }
}

TEST(TextSplitAt, TakesTheHeadBeforeTheFirstSeparator) {
  struct Case {
    std::string text, head, rest;
  } cases[] = {
      {"John Smith", "John", "Smith"},
      {"John  Smith", "John", " Smith"},
      {"Mary Ann Jones", "Mary", "Ann Jones"},
      {"Cher", "Cher", ""},
      {" lead", "", "lead"},
      {"", "", ""},
      {"trail ", "trail", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(SplitAt(' ', text), c.head) << '"' << c.text << '"';
    EXPECT_EQ(text, c.rest) << '"' << c.text << '"';
  }
}

TEST(TextVisibleLength, CountsEveryBarAsAThreeCharacterCode) {
  EXPECT_EQ(VisibleLength(""), 0);
  EXPECT_EQ(VisibleLength("Hello"), 5);
  EXPECT_EQ(VisibleLength("|09>> |15Paused Hit a Key |09<<"), 22);
  EXPECT_EQ(VisibleLength("|12ab"), 2);
  EXPECT_EQ(VisibleLength("|"), 254);   // 1 - 3, wrapped
  EXPECT_EQ(VisibleLength("||"), 252);  // 2 - 6, wrapped
}

TEST(TextCenterText, PadsToTheMiddleOfAnEightyColumnLine) {
  EXPECT_EQ(CenterText(""), std::string(40, ' '));
  EXPECT_EQ(CenterText(std::string(20, 'x')), std::string(30, ' ') + std::string(20, 'x'));  // starts in column 31
  EXPECT_EQ(CenterText("|12" + std::string(20, 'x')), std::string(30, ' ') + "|12" + std::string(20, 'x'));
  EXPECT_EQ(CenterText(std::string(79, 'x')), " " + std::string(79, 'x'));
  EXPECT_EQ(CenterText(std::string(80, 'x')), std::string(80, 'x'));
  EXPECT_EQ(CenterText(std::string(100, 'x')), std::string(100, 'x'));
  // A text of one bar counts 254 visible characters and is not padded.
  EXPECT_EQ(CenterText("|"), "|");
}

TEST(TextCase, OnlyAsciiLettersChange) {
  const std::string mixed = "abc XYZ 123 \x84\x8e\xb3 z{a`";
  EXPECT_EQ(UpperCase(mixed), "ABC XYZ 123 \x84\x8e\xb3 Z{A`");
  EXPECT_EQ(LowerCase(mixed), "abc xyz 123 \x84\x8e\xb3 z{a`");
  EXPECT_EQ(LowerChar('Q'), 'q');
  EXPECT_EQ(LowerChar('@'), '@');
  EXPECT_EQ(LowerChar('['), '[');
}

TEST(TextNumbers, DecimalWithoutPadding) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(5), "5");
  EXPECT_EQ(IntToText(-32768), "-32768");
  EXPECT_EQ(IntToText(32767), "32767");
  EXPECT_EQ(WordToText(0), "0");
  EXPECT_EQ(WordToText(65535), "65535");
  EXPECT_EQ(WordToText(12), "12");
}

class TextFiles : public DoorTest {};

TEST_F(TextFiles, FileExistsOnlyForReadableFiles) {
  WriteFile("there.txt", "x");
  WriteFile("SHOUT.DAT", "x");
  mkdir("adir", 0755);
  EXPECT_TRUE(FileExists("there.txt"));
  EXPECT_TRUE(FileExists("shout.dat"));  // found under another case
  EXPECT_FALSE(FileExists("missing.txt"));
  EXPECT_FALSE(FileExists("adir"));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(TextFiles, EraseFileDeletesAndIgnoresFailures) {
  WriteFile("TEMP.$$$", "x");
  EraseFile("temp.$$$");
  EXPECT_FALSE(FileExists("TEMP.$$$"));
  EraseFile("temp.$$$");  // nothing there any more: no complaint
  EraseFile("no/such/dir/file");
  mkdir("temp.$$$", 0755);  // a folder of that name is not the file
  EraseFile("temp.$$$");
  struct stat st {};
  EXPECT_EQ(stat("temp.$$$", &st), 0);
}

}  // namespace
