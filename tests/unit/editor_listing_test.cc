// The word listing: pages of 15, the prompt's answers, editing by number.

#include <gtest/gtest.h>

#include "editor/listing.h"
#include "tests/unit/editor_fixture.h"

namespace {

constexpr int kFirstEntryRow = 3;
constexpr int kLastEntryRow = 17;

class EditorListing : public EditorTest {
 protected:
  void List(const std::string& script) {
    Keys(script);
    ListWords();
    EXPECT_EQ(LeftoverKeys(), kSpareKeys) << "script " << ::testing::PrintToString(script);
    EXPECT_FALSE(Editor.QuitRequested) << "leaving the listing never ends the editor";
  }

  // The record numbers on the page now on screen, top to bottom; checks every entry
  // shows the numbered test record and that rows after the last entry are blank.
  std::vector<int> NumbersOnScreen() {
    std::vector<int> numbers;
    for (int row = kFirstEntryRow; row <= kLastEntryRow; ++row) {
      std::string line = WindowRow(row);
      if (line == std::string(76, ' ')) continue;
      int n = std::stoi(line.substr(1, 5));
      numbers.push_back(n);
      EXPECT_EQ(line.substr(6, 17), Padded("WORD" + std::to_string(n), 17)) << "row " << row;
      EXPECT_EQ(line.substr(23, 10), Padded("Hint " + std::to_string(n), 10)) << "row " << row;
      EXPECT_EQ(row - kFirstEntryRow, static_cast<int>(numbers.size()) - 1) << "entries start at row 3, no gaps";
    }
    return numbers;
  }

  static std::string Padded(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  }

  static std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
  }
};

TEST_F(EditorListing, HeadingRulesAndEntryColours) {
  std::vector<WordRecord> words = {{"A|B", "|12Red |14yellow"}, {"PLAIN", "Plain hint"}};
  WriteWords(words);
  List("\r");
  EXPECT_EQ(WindowRow(1).substr(0, 30), " #    Word:            Hint:  ");
  EXPECT_EQ(WindowFg(2, 1), 14);
  std::string rule;
  for (int i = 0; i < 75; ++i) rule += (i % 2 == 0) ? '-' : '=';
  EXPECT_EQ(WindowRow(2), rule + " ");
  EXPECT_EQ(WindowRow(18), rule + " ");
  EXPECT_EQ(WindowFg(1, 2), 12);
  EXPECT_EQ(WindowFg(75, 18), 12);

  EXPECT_EQ(WindowText(1, 3, 40), " 0    A|B              Red yellow       ");
  EXPECT_EQ(WindowFg(2, 3), 15) << "number";
  EXPECT_EQ(WindowFg(7, 3), 9) << "word, shown as stored";
  EXPECT_EQ(WindowFg(24, 3), 12) << "hint coloured by its pipe codes";
  EXPECT_EQ(WindowFg(28, 3), 14);
  EXPECT_EQ(WindowFg(24, 4), 15) << "a plain hint is white";
  EXPECT_EQ(WindowText(10, 19, 55), "(Y/ENTER) More (ESC) Quit (P) Previous (E) Edit/Delete ");
}

struct PagingCase {
  const char* name;
  int records;
  const char* keys;
  int first, last;  // numbers on the final page; first > last: an empty page
};

// Parameters print as their names.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.name)); }

class EditorPaging : public EditorListing, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(EditorPaging, ShowsThePageTheAnswersLeadTo) {
  const PagingCase& c = GetParam();
  WriteWords(Numbered(c.records));
  std::string before = ReadFile("words.dat");
  List(c.keys);
  EXPECT_EQ(NumbersOnScreen(), Range(c.first, c.last));
  EXPECT_EQ(ReadFile("words.dat"), before) << "listing changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EditorPaging,
    ::testing::Values(
        PagingCase{"Empty", 0, "x\r", 0, -1},               // prompt once; any answer returns
        PagingCase{"EmptyEsc", 0, "\x1b", 0, -1},
        PagingCase{"Five", 5, "Y", 0, 4},                   // the rest of the page is cleared
        PagingCase{"FifteenFullThenEmpty", 15, "YY", 0, -1},  // end noticed on the next page
        PagingCase{"FifteenEsc", 15, "\x1b", 0, 14},
        PagingCase{"FortySecondPage", 40, "Y\x1b", 15, 29},
        PagingCase{"FortyEnterToo", 40, "\r\x1b", 15, 29},
        PagingCase{"FortyLastPage", 40, "YY\x1b", 30, 39},  // stale rows 10-14 cleared
        PagingCase{"FortyLastPageEnds", 40, "YYy", 30, 39},
        PagingCase{"FortyBackToFirst", 40, "YP\x1b", 0, 14},
        PagingCase{"FortyPreviousOnFirst", 40, "P\x1b", 0, 14},
        PagingCase{"FortyPreviousOnLastPageEnds", 40, "YYP", 30, 39}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditorListing, PreviousFromThirdFullPageShowsSecond) {
  WriteWords(Numbered(50));
  List("YYP\x1b");
  EXPECT_EQ(NumbersOnScreen(), Range(15, 29));
}

TEST_F(EditorListing, DeleteByNumberShowsThePageAgainWithTheChange) {
  WriteWords(Numbered(20));
  List("E3\rD\x1b");
  std::vector<WordRecord> expected = Numbered(20);
  expected.erase(expected.begin() + 3);
  EXPECT_EQ(WordsOf(ReadWords()), WordsOf(expected));
  EXPECT_EQ(WindowText(1, 6, 12), " 3    WORD4 ") << "entry 3 is now the record that followed";
  EXPECT_EQ(WindowText(1, 3, 12), " 0    WORD0 ") << "the page is shown from its first entry";
  EXPECT_EQ(WindowText(1, 17, 12), " 14   WORD15");
}

TEST_F(EditorListing, EditByNumberOnTheLastPageReturnsAfterTheEdit) {
  WriteWords(Numbered(4));
  List("e1\ry" "spoon\r\r\r");
  EXPECT_EQ(WordsOf(ReadWords()), (std::vector<std::string>{"WORD0", "SPOON", "WORD2", "WORD3"}));
  EXPECT_EQ(ReadWords()[1].Hint, "Hint 1");
}

struct BadNumberCase {
  const char* name;
  const char* keys;  // after "E" on the first full page
};

// Parameters print as their names.
void PrintTo(const BadNumberCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.name)); }

class EditorBadNumber : public EditorListing, public ::testing::WithParamInterface<BadNumberCase> {};

TEST_P(EditorBadNumber, OpensNoEditAndShowsThePageAgain) {
  WriteWords(Numbered(20));
  std::string before = ReadFile("words.dat");
  ino_t inode = Inode("words.dat");
  List(std::string("E") + GetParam().keys + "\x1b");
  EXPECT_EQ(ReadFile("words.dat"), before);
  EXPECT_EQ(Inode("words.dat"), inode) << "not rewritten";
  EXPECT_EQ(NumbersOnScreen(), Range(0, 14));
}

INSTANTIATE_TEST_SUITE_P(Numbers, EditorBadNumber,
                         ::testing::Values(BadNumberCase{"Enter", "\r"},
                                           BadNumberCase{"PastTheEnd", "20\r"},
                                           BadNumberCase{"Large", "9999\r"},
                                           BadNumberCase{"Negative", "-1\r"},
                                           BadNumberCase{"NotANumberOpensZeroAnsweredNo", "x\rN"},
                                           BadNumberCase{"ZeroAnsweredNo", "0\rn"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditorListing, TornTailIsNeitherShownNorCounted) {
  WriteWords(Numbered(3), std::string(30, 'Z'));
  std::string before = ReadFile("words.dat");
  ino_t inode = Inode("words.dat");
  List("\r");
  EXPECT_EQ(NumbersOnScreen(), Range(0, 2));
  List("E3\r");  // 3 would be the torn record: no edit
  EXPECT_EQ(ReadFile("words.dat"), before);
  EXPECT_EQ(Inode("words.dat"), inode);
}

TEST_F(EditorListing, RecordNumbersPast32767) {
  std::vector<WordRecord> words(32770, WordRecord{"W", "h"});
  words[32769] = {"LAST", "the last one"};
  WriteWords(words);
  const std::string toLastPage(2184, 'Y');  // 2184 full pages: 32760 records
  List(toLastPage + "\x1b");
  EXPECT_EQ(WindowText(1, 12, 12), " 32769LAST  ");
  EXPECT_EQ(WindowRow(13), std::string(76, ' '));

  List(toLastPage + "E32769\rD");
  std::vector<WordRecord> after = ReadWords();
  ASSERT_EQ(after.size(), 32769u);
  EXPECT_EQ(after.back().Word, "W") << "the record numbered 32769 is the one deleted";
}

}  // namespace
