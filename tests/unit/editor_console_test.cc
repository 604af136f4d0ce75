// The editor's pipe-code writer, input field and number conversion.

#include <gtest/gtest.h>

#include "editor/fieldinput.h"
#include "editor/pipewriter.h"
#include "tests/unit/editor_fixture.h"

namespace {

struct PipeCase {
  const char* text;
  const char* printed;  // what appears from column 1 of row 1
  int lastFg;           // foreground of the last printed character
  int lastBg;
};

// Parameters print as their names.
void PrintTo(const PipeCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class EditorPipeWriter : public EditorTest, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(EditorPipeWriter, PrintsTextAndAppliesOnlyColourCodes) {
  const PipeCase& c = GetParam();
  ConsoleWritePipe(c.text);
  std::string printed = c.printed;
  EXPECT_EQ(Row(1), printed + std::string(80 - printed.size(), ' '));
  EXPECT_EQ(ConsoleCursorY(), 1) << "no line break";
  EXPECT_EQ(ConsoleCursorX(), static_cast<int>(printed.size()) + 1);
  const Cell& last = ConsoleScreen().At(static_cast<int>(printed.size()), 1);
  EXPECT_EQ(last.attr & 0x0F, c.lastFg);
  EXPECT_EQ(last.attr >> 4, c.lastBg);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, EditorPipeWriter,
    ::testing::Values(PipeCase{"|04A|00B", "AB", 4, 0},          // |00 leaves the red on
                      PipeCase{"x|CRy", "xy", 7, 0},              // no line break code here
                      PipeCase{"a|XYb", "ab", 7, 0},              // a non-number is swallowed
                      PipeCase{"ab|", "ab", 7, 0},                // a trailing bar is dropped
                      PipeCase{"|15|17Q", "Q", 15, 1},            // 16-23 set the background
                      PipeCase{"|12|24|99Z", "Z", 12, 0},         // 24 and above: no effect
                      PipeCase{"|09A|1", "A", 9, 0},              // a short code at the end
                      PipeCase{"1|2|3|4", "13", 7, 0}));          // a bar takes the next two, bar or not

TEST_F(EditorTest, PipeWriterLineEndsMoveToTheNextRow) {
  ConsoleWritePipeLn("|14one");
  ConsoleWritePipe("two");
  ConsoleNewLine();
  EXPECT_EQ(Row(1).substr(0, 4), "one ");
  EXPECT_EQ(Row(2).substr(0, 4), "two ");
  EXPECT_EQ(ConsoleCursorX(), 1);
  EXPECT_EQ(ConsoleCursorY(), 3);
  EXPECT_EQ(ConsoleScreen().At(1, 2).attr & 0x0F, 14) << "the colour carries over";
}

// A field of 15 dots at (4, 9), as the word is asked for.
class EditorReadField : public EditorTest {
 protected:
  std::string Read(const std::string& keys, int maxLength = 15) {
    ConsoleInjectKeys(keys);
    return ReadField(maxLength, 4, 9, 15, 1, '\xF9');
  }
  const Cell& At(int col) { return ConsoleScreen().At(col, 9); }
};

TEST_F(EditorReadField, DrawsTheFillAndTypesOverIt) {
  EXPECT_EQ(Read("ab\r"), "ab");
  EXPECT_EQ(Row(9).substr(3, 15), "ab" + std::string(13, '\xF9'));
  EXPECT_EQ(At(4).attr & 0x0F, 15);
  EXPECT_EQ(At(6).attr & 0x0F, 1);
  EXPECT_EQ(At(18).attr & 0x0F, 1);
  EXPECT_EQ(At(19).ch, ' ') << "nothing past the field";
}

TEST_F(EditorReadField, IgnoresCharactersPastMaxLength) {
  EXPECT_EQ(Read("ABCDEFGHIJKLMNOP\r"), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(Row(9).substr(3, 16), "ABCDEFGHIJKLMNO ");
}

TEST_F(EditorReadField, BackspaceRestoresTheFillCharacter) {
  EXPECT_EQ(Read("abc\b\b\r"), "a");
  EXPECT_EQ(Row(9).substr(3, 4), "a\xF9\xF9\xF9");
  EXPECT_EQ(At(5).attr & 0x0F, 1) << "the freed place is back in the fill colour";
  EXPECT_EQ(ConsoleCursorX(), 5) << "the cursor stands on the freed place";
}

TEST_F(EditorReadField, EditingKeysTable) {
  struct Case {
    std::string keys;
    std::string result;
    std::string leftover;
  } cases[] = {
      {"\b\bX\r", "X", ""},                     // Backspace on an empty field does nothing
      {"AB\tC", "AB", "C"},                      // Tab ends the field like Enter
      {"\r", "", ""},                            // nothing typed
      {std::string("\0KA\0M\r", 6), "A", ""},    // cursor keys put nothing into the text
      {"A\x01\x1b\x7f" "B\r", "B", ""},          // control keys ignored; Delete erases
  };
  for (const Case& c : cases) {
    ConsoleResetForTest();
    EXPECT_EQ(Read(c.keys), c.result) << "keys " << ::testing::PrintToString(c.keys);
    EXPECT_EQ(LeftoverKeys(), c.leftover);
  }
}

TEST_F(EditorReadField, NumberFieldOfFourDots) {
  EXPECT_EQ(Read("12345\r", 4), "1234");
  EXPECT_EQ(Read("\r", 4), "");
  EXPECT_EQ(Row(9).substr(3, 5), std::string(4, '\xF9') + " ");
}

TEST(EditorStrToInt, ConvertsLikeTheDoor) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"12", 12}, {"-1", -1}, {"ab", 0}, {"", 0}, {"1A", 0}, {" 7", 7}, {"40000", 40000}};
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

}  // namespace
