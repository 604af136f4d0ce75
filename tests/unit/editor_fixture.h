#pragma once
// The editor on a fresh headless console in a temporary directory: word files made
// from records, the screen read back by window or screen position, and key scripts
// with a tail of spare keys that must still be waiting afterwards, so a run that
// asks for more keys than its script shows up as a failure.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "editor/editorstate.h"
#include "game/wordfile.h"
#include "tests/support/door_fixture.h"

class EditorTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Editor = EditorState{};
  }
  void TearDown() override {
    Editor = EditorState{};
    DoorTest::TearDown();
  }

  static std::string EncodeAll(const std::vector<WordRecord>& records) {
    std::string bytes;
    for (const WordRecord& r : records) {
      unsigned char buf[kWordRecordSize];
      EncodeWordRecord(r, buf);
      bytes.append(reinterpret_cast<const char*>(buf), sizeof buf);
    }
    return bytes;
  }

  // Records WORD0, WORD1, ... with hints "Hint 0", "Hint 1", ...
  static std::vector<WordRecord> Numbered(int count, const std::string& prefix = "WORD") {
    std::vector<WordRecord> records;
    for (int i = 0; i < count; ++i)
      records.push_back({prefix + std::to_string(i), "Hint " + std::to_string(i)});
    return records;
  }

  void WriteWords(const std::vector<WordRecord>& records, const std::string& tail = "",
                  const std::string& name = "words.dat") {
    WriteFile(name, EncodeAll(records) + tail);
  }

  std::vector<WordRecord> ReadWords(const std::string& name = "words.dat") {
    std::string bytes = ReadFile(name);
    std::vector<WordRecord> records;
    for (size_t at = 0; at + kWordRecordSize <= bytes.size(); at += kWordRecordSize)
      records.push_back(DecodeWordRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
    return records;
  }

  static std::vector<std::string> WordsOf(const std::vector<WordRecord>& records) {
    std::vector<std::string> words;
    for (const WordRecord& r : records) words.push_back(r.Word);
    return words;
  }

  static ino_t Inode(const std::string& name) {
    struct stat st {};
    return stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  static bool Exists(const std::string& name) {
    struct stat st {};
    return stat(name.c_str(), &st) == 0;
  }

  // Text of the editor window (screen columns 3 to 78, rows 4 to 22) at a window row.
  std::string WindowRow(int row) { return Row(row + 3).substr(2, 76); }
  // Text at a window position, `length` characters.
  std::string WindowText(int col, int row, size_t length) { return WindowRow(row).substr(col - 1, length); }
  int WindowFg(int col, int row) { return ConsoleScreen().At(col + 2, row + 3).attr & 0x0F; }

  static constexpr const char* kSpareKeys = "\x1b\x1b\x1b";

  // Queues the script and the spare keys.
  void Keys(const std::string& script) {
    ConsoleInjectKeys(script);
    ConsoleInjectKeys(kSpareKeys);
  }
  // Takes the keys still waiting; after a run exactly the spare keys should be left.
  static std::string LeftoverKeys() {
    std::string left;
    while (ConsoleKeyWaiting()) left += static_cast<char>(ConsoleReadKey());
    return left;
  }
};

// The printed characters of a pipe-coded text: a bar and the two characters after it
// are dropped.
inline std::string PrintedText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}
