#include "editor/editwords.h"

#include <cerrno>
#include <string_view>

#include "console/console.h"
#include "editor/editorscreens.h"
#include "editor/editorstate.h"
#include "editor/editrecord.h"
#include "editor/fieldinput.h"
#include "editor/pipewriter.h"
#include "editor/wordrewrite.h"
#include "platform/files.h"
#include "platform/programend.h"

namespace {
constexpr const char* kNumberPrompt =
    "|12Edit this word? |12(|04Y|12) |15Yes |12(|04n|12) |15No |12(|04d|12) |15Delete";
constexpr const char* kWalkPrompt =
    "|12Edit this word? |12(|04d|12) |15Delete |12(|04q|12) |15Quit |12(|04y|12) |15Yes "
    "|12(|04N|12) |15No|07/|15Next";

// Asks at window row 12 until one of `answers` (upper case, or Enter) is pressed.
uint8_t AskRecordAction(const char* prompt, std::string_view answers) {
  for (;;) {
    ConsoleGotoXY(5, 12);
    ConsoleWritePipe(prompt);
    uint8_t key = ReadKeyUpperCase();
    if (answers.find(static_cast<char>(key)) != std::string_view::npos) return key;
  }
}

// Another editor rewrote the file while the sysop decided: nothing is saved, so a
// record that has moved is never changed or deleted by mistake.
void ReportChangedMeanwhile() {
  ConsoleGotoXY(5, 14);
  ConsoleClearEol();
  ConsoleWritePipe("|12T|04he word file was changed by another editor|07; |12n|04othing was saved|15.");
  ConsoleDelay(2000);
}

void Rewrite(const WordEdits& edits) {
  if (!RewriteWordFile(edits)) ReportChangedMeanwhile();
}
}  // namespace

void OpenWordFileForReading() {
  if (!Editor.WordFile.OpenForReading()) FailFileError(errno);
}

// Editing takes the word file for reading and writing, since its rewrite replaces it:
// a file the sysop has write-protected stops the editor with a run-time error before
// a record is shown, and stays as it is.
void OpenWordFileForEditing() {
  OpenWordFileForReading();
  if (FileWriteProtected(kWordFileName)) FailFileError(EACCES);
}

void EditWordNumber(int32_t n) {
  SetEditorWindow();
  ConsoleClear();
  OpenWordFileForEditing();
  bool inRange = n >= 0 && n < Editor.WordFile.Count();
  if (inRange) Editor.CurrentWord = Editor.WordFile.Read(n);
  Editor.WordFile.Close();
  if (!inRange) return;

  RecordDecision decision{Editor.CurrentWord, RecordDecision::Keep, {}};
  ShowWordRecord();
  uint8_t key = AskRecordAction(kNumberPrompt, "YND\r");
  if (key == 'N') return;
  if (key == 'D') {
    decision.action = RecordDecision::Delete;
    ConsoleGotoXY(5, 14);
    ConsoleWritePipe("|12W|04orking|12.|04.|12.|04.");
    ConsoleRefresh();
  } else {
    EditWordRecord();
    decision.action = RecordDecision::Replace;
    decision.replacement = Editor.CurrentWord;
  }
  Rewrite(WordEdits{n, {decision}});
}

void EditAllWords() {
  SetEditorWindow();
  ConsoleClear();
  OpenWordFileForEditing();
  WordEdits edits;
  // The walk goes on to the end as it stands, so words added by callers meanwhile
  // are shown too; anything added after the walk is kept by the rewrite.
  for (int32_t n = 0; n < Editor.WordFile.Count(); ++n) {
    Editor.CurrentWord = Editor.WordFile.Read(n);
    RecordDecision decision{Editor.CurrentWord, RecordDecision::Keep, {}};
    ShowWordRecord();
    uint8_t key = AskRecordAction(kWalkPrompt, "YNQD\r");
    if (key == 'Y') {
      EditWordRecord();
      decision.action = RecordDecision::Replace;
      decision.replacement = Editor.CurrentWord;
    } else if (key == 'D') {
      decision.action = RecordDecision::Delete;
    }
    edits.decisions.push_back(decision);
    if (key == 'Q') break;  // the rest is kept as it is
  }
  Editor.WordFile.Close();
  Rewrite(edits);
}
