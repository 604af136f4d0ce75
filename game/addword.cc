// A caller adds a word (3 to 15 letters A to Z) with a hint (5 to 50 characters, pipe
// colour codes allowed) to "words.dat"; every saved word and every rejected attempt
// goes to the word log. The word file is touched only at the end, under the
// shared-files lock, so the caller's typing never holds up the editor or other nodes
// and no empty word file is left behind, whatever way the dialogue ends.

#include "game/addword.h"

#include <cerrno>
#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "game/screens.h"
#include "game/widgets.h"
#include "game/wordfile.h"
#include "game/wordlog.h"
#include "platform/files.h"
#include "platform/programend.h"

namespace {
constexpr size_t kShortestWord = 3, kShortestHint = 5;

void AppendWord(const WordRecord& record) {
  SharedFilesLock lock;
  WordFile file;
  if (!file.OpenExisting()) {
    if (errno != ENOENT) FailFileError(errno);
    file.Create();
  }
  file.Append(record);
  file.Close();
}

// A word file holding no whole record is no word file: it goes.
void DropEmptyWordFile() {
  SharedFilesLock lock;
  WordFile file;
  if (!file.OpenForReading()) return;
  bool empty = file.Count() == 0;
  file.Close();
  if (empty) WordFile::Delete();
}

std::string ReadWord() {
  DoorGotoXY(3, 10);
  DoorWritePipe("|12E|04nter |12a n|04ew |12w|04ord |15(|07Max |1115 |07Character|15): ");
  return UpperCase(DoorReadLine(static_cast<int>(kWordCapacity), 11, 1).substr(0, kWordCapacity));
}

std::string ReadHint() {
  DoorGotoXY(3, 12);
  DoorWritePipe("|12E|04nter |12t|04he |12h|04ints |15(|07Max |1150 |07Characters|15): ");
  DoorGotoXY(3, 13);
  return DoorReadLine(static_cast<int>(kHintCapacity), 11, 1).substr(0, kHintCapacity);
}

void RejectWord(const std::string& word) {
  DoorGotoXY(3, 12);
  DoorWritePipe("|12Y|04ou |12m|04ay |12o|04nly |12u|04se |12t|04he |12l|04etters |12A |07- |12Z i|04n |12y|04our |12w|04ord|07.");
  std::string stamp = LogStamp();
  AppendWordLog(stamp + Door.UserName + " Attempted to add word: " + word, stamp + "Word not accepted.");
  ConsoleDelay(1000);
}

void ShowEntry(const WordRecord& record) {
  DoorGotoXY(3, 14);
  DoorWritePipe("|12Y|04ou |12e|04ntered|07: |15");
  DoorWritePipe(record.Word);
  DoorWritePipe("|12. ");
  DoorGotoXY(3, 15);
  DoorWritePipe("|12W|04ith |12a h|04int |12o|04f|07: |15");
  DoorWritePipe(record.Hint);
}

bool AskSave() {
  DoorGotoXY(3, 17);
  return YesNoToggle("Save? ", "|18|12 Yes |16 |01no ", "|16|01 yes |17 |12No |16");
}

void SaveWord(const WordRecord& record) {
  AppendWord(record);
  std::string stamp = LogStamp();
  AppendWordLog(stamp + Door.UserName + " Added word: " + record.Word, stamp + "With a hint of: " + record.Hint);
}

void ShowNotSaved() {
  DoorGotoXY(3, 18);
  DoorWritePipeLn("|12Y|04ou |12c|04hose |14not |12t|04o |12s|04ave|15.");
  DoorGotoXY(1, 23);
  PressEnter();
}

// The dialogue; true when the word was saved.
bool RunDialogue() {
  WordRecord record;
  std::string word = ReadWord();
  if (word.size() < kShortestWord) return false;
  if (!IsLettersOnly(word)) {
    RejectWord(word);
    return false;
  }
  std::string hint = ReadHint();
  if (hint.size() < kShortestHint) return false;
  record.Word = word;
  record.Hint = hint;
  ShowEntry(record);
  if (!AskSave()) {
    ShowNotSaved();
    return false;
  }
  SaveWord(record);
  return true;
}
}  // namespace

void AddWord() {
  DoorClearScreen();
  DrawFrame();
  DrawLogoHeader();
  if (!RunDialogue()) DropEmptyWordFile();
}

bool IsLettersOnly(std::string_view text) {
  for (char c : text)
    if (c < 'A' || c > 'Z') return false;
  return true;
}
