// Editing and deleting words, by number and by walking through the file.

#include <gtest/gtest.h>

#include "editor/editwords.h"
#include "platform/programend.h"
#include "tests/unit/editor_fixture.h"

namespace {

const std::vector<WordRecord> kFour = {
    {"apple", "A fruit"}, {"BREAD", "Baked"}, {"CHEESE", "|14Yellow"}, {"DATE", "Sweet"}};

class EditorEditNumber : public EditorTest {
 protected:
  void Edit(int32_t n, const std::string& script) {
    Keys(script);
    EditWordNumber(n);
    EXPECT_EQ(LeftoverKeys(), kSpareKeys) << "script " << ::testing::PrintToString(script);
    EXPECT_FALSE(Editor.WordFile.IsOpen()) << "the word file is left closed";
  }
};

TEST_F(EditorEditNumber, AnswerNoLeavesTheFileAlone) {
  WriteWords(kFour);
  ino_t inode = Inode("words.dat");
  Edit(2, "xN");  // "x" only asks again
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll(kFour));
  EXPECT_EQ(Inode("words.dat"), inode) << "not rewritten";
  // The record shown in the window: word at row 8, hint (pipe codes as colours) at row 10.
  EXPECT_EQ(WindowText(5, 8, 14), "Word: CHEESE  ");
  EXPECT_EQ(WindowText(5, 10, 14), "Hint: Yellow  ");
  EXPECT_EQ(WindowFg(5, 8), 1);
  EXPECT_EQ(WindowFg(11, 8), 15);
  EXPECT_EQ(WindowFg(11, 10), 14);
}

// F10 and the arrows arrive as 0 and a scan code; the scan code is no answer: F10's
// (68, "D") must not delete the word, Down's (80) nor PgUp's (73) do anything.
TEST_F(EditorEditNumber, ExtendedKeysAreNoAnswer) {
  WriteWords(kFour);
  ino_t inode = Inode("words.dat");
  Edit(2, std::string("\0D\0P\0I", 6) + "N");
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll(kFour));
  EXPECT_EQ(Inode("words.dat"), inode) << "not rewritten";
}

// A word file the sysop has write-protected (no write permission bit) is opened for
// editing as for reading and writing: a run-time error ("access denied") before a
// record is shown, by number and in the walk, and the file stays as it was.
TEST_F(EditorEditNumber, WriteProtectedFileStopsBeforeAnyRecord) {
  for (bool walk : {false, true}) {
    WriteWords(kFour);
    ASSERT_EQ(chmod("words.dat", 0444), 0);
    ino_t inode = Inode("words.dat");
    Keys("YZAP\r\r");
    int number = -1;
    try {
      if (walk)
        EditAllWords();
      else
        EditWordNumber(1);
    } catch (const RunTimeError& e) {
      number = e.number;
    }
    EXPECT_EQ(number, 5) << (walk ? "walk" : "by number");
    EXPECT_EQ(ReadFile("words.dat"), EncodeAll(kFour));
    EXPECT_EQ(Inode("words.dat"), inode);
    EXPECT_EQ(WindowText(5, 8, 14), std::string(14, ' ')) << "no record shown";
    Editor.WordFile.Close();
    ASSERT_EQ(chmod("words.dat", 0644), 0);
  }
}

struct EditCase {
  const char* name;
  std::string keys;  // answers for record 0 ("apple", "A fruit")
  const char* word;
  const char* hint;
};

// Parameters print as their names.
void PrintTo(const EditCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.name)); }

class EditorEditAnswers : public EditorEditNumber, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditorEditAnswers, StoresWhatTheSysopChose) {
  const EditCase& c = GetParam();
  WriteWords(kFour);
  ino_t inode = Inode("words.dat");
  Edit(0, c.keys);
  std::vector<WordRecord> expected = kFour;
  expected[0] = {c.word, c.hint};
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll(expected));
  EXPECT_NE(Inode("words.dat"), inode) << "rewritten through TEMP.$$$";
  EXPECT_FALSE(Exists("temp.$$$"));
  EXPECT_FALSE(Exists("TEMP.$$$"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EditorEditAnswers,
    ::testing::Values(
        EditCase{"EnterKeepsAllButCapitalises", "\r\r\r\r", "APPLE", "A fruit"},
        EditCase{"NewWordInCapitalsHintAsTyped", "y" "pear\r" "Green |12pear\r" "y", "PEAR", "Green |12pear"},
        EditCase{"TabEndsFields", "Y" "fig\t" "\t" "\r", "FIG", "A fruit"},
        EditCase{"SaveNoKeepsTheRecord", "Y" "pear\r" "new hint\r" "?n", "apple", "A fruit"},
        EditCase{"AnyPrintableWord", "Y" "a-1 b\r" "\r" "Y", "A-1 B", "A fruit"},
        EditCase{"CursorKeysTypeNothing", std::string("Y\0Hkiwi\0P\r\rY", 12), "KIWI", "A fruit"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditorEditNumber, DeleteLastRecordShrinksTheFileByOneRecord) {
  WriteWords(kFour);
  Edit(3, "d");
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll({kFour[0], kFour[1], kFour[2]}));
  EXPECT_EQ(WindowText(5, 14, 11), "Working....");
}

TEST_F(EditorEditNumber, DeleteFirstMovesTheRestUp) {
  WriteWords(kFour);
  Edit(0, "D");
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll({kFour[1], kFour[2], kFour[3]}));
}

TEST_F(EditorEditNumber, KeepsTheStoredBytesOfUntouchedRecords) {
  // Bytes past a text's length carry no meaning, but the editor has no business
  // changing them in records the sysop did not touch.
  std::string bytes = EncodeAll(kFour);
  bytes[10] = 'x';                     // inside record 0's word field, past "apple"
  bytes[2 * kWordRecordSize + 60] = 'y';  // record 2's hint field, past its text
  WriteFile("words.dat", bytes);
  Edit(1, "\rtoast\r\r\r");
  std::string after = ReadFile("words.dat");
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_EQ(after.substr(0, kWordRecordSize), bytes.substr(0, kWordRecordSize));
  EXPECT_EQ(after.substr(2 * kWordRecordSize), bytes.substr(2 * kWordRecordSize));
  EXPECT_EQ(ReadWords()[1].Word, "TOAST");
}

TEST_F(EditorEditNumber, TornTailStaysAsItWas) {
  const std::string tail = "PARTIAL-RECORD";
  WriteWords(kFour, tail);
  Edit(1, "D");
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll({kFour[0], kFour[2], kFour[3]}) + tail);
  Edit(0, "Y" "plum\r" "\r" "Y");
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll({{"PLUM", "A fruit"}, kFour[2], kFour[3]}) + tail);
}

TEST_F(EditorEditNumber, KeepsThePermissionsOfTheWordFile) {
  WriteWords(kFour);
  ASSERT_EQ(chmod("words.dat", 0640), 0);
  Edit(0, "D");
  struct stat st {};
  ASSERT_EQ(stat("words.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(EditorEditNumber, UpperCaseFileNameIsReplacedUnderItsOwnName) {
  WriteWords(kFour, "", "WORDS.DAT");
  WriteFile("TEMP.$$$", "stale");
  Edit(0, "D");
  EXPECT_EQ(ReadFile("WORDS.DAT"), EncodeAll({kFour[1], kFour[2], kFour[3]}));
  EXPECT_FALSE(Exists("words.dat"));
  EXPECT_FALSE(Exists("TEMP.$$$"));
  EXPECT_FALSE(Exists("temp.$$$"));
}

class EditorWalk : public EditorTest {
 protected:
  void Walk(const std::string& script) {
    Keys(script);
    EditAllWords();
    EXPECT_EQ(LeftoverKeys(), kSpareKeys) << "script " << ::testing::PrintToString(script);
    EXPECT_FALSE(Editor.WordFile.IsOpen());
  }
};

TEST_F(EditorWalk, DeleteEveryRecordLeavesAnEmptyFile) {
  WriteWords(kFour);
  Walk("DdDd");
  EXPECT_TRUE(Exists("words.dat"));
  EXPECT_EQ(ReadFile("words.dat"), "");
}

TEST_F(EditorWalk, QuitAtTheFirstRecordKeepsEveryByte) {
  std::string bytes = EncodeAll(kFour) + "tail";
  bytes[12] = 'z';  // past the first word's length
  WriteFile("words.dat", bytes);
  ino_t inode = Inode("words.dat");
  Walk("q");
  EXPECT_EQ(ReadFile("words.dat"), bytes);
  EXPECT_NE(Inode("words.dat"), inode) << "rewritten all the same";
}

TEST_F(EditorWalk, EachAnswerAppliesToItsRecord) {
  WriteWords(kFour);
  // apple: Enter keeps it; BREAD: deleted; CHEESE: edited to CAKE; DATE: Q keeps it.
  Walk("x\r" "D" "y" "cake\r" "\r" "\r" "Q");
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll({kFour[0], {"CAKE", "|14Yellow"}, kFour[3]}));
}

TEST_F(EditorWalk, NoAtEveryRecordRewritesTheSameContents) {
  WriteWords(kFour);
  Walk("nNn\r");
  EXPECT_EQ(ReadFile("words.dat"), EncodeAll(kFour));
}

TEST_F(EditorWalk, EmptyFileStaysEmpty) {
  WriteWords({});
  Walk("");
  EXPECT_EQ(ReadFile("words.dat"), "");
}

TEST_F(EditorWalk, TornTailIsNotShownAndStays) {
  WriteWords(kFour, std::string(66, '#'));
  Walk("DDDD");  // four whole records, four answers: the tail is never asked about
  EXPECT_EQ(ReadFile("words.dat"), std::string(66, '#'));
}

}  // namespace
