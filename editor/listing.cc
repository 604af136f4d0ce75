#include "editor/listing.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "editor/editorscreens.h"
#include "editor/editorstate.h"
#include "editor/editwords.h"
#include "editor/fieldinput.h"
#include "editor/pipewriter.h"

namespace {
constexpr int kFirstEntryRow = 3;
constexpr int kLastEntryRow = 17;
constexpr int32_t kPageSize = kLastEntryRow - kFirstEntryRow + 1;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

constexpr const char* kHeading = "|14#    Word:            Hint:";
constexpr const char* kRule =
    "|12-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";
constexpr const char* kMorePrompt =
    "|12(|04Y|07/|04ENTER|12) |07More |12(|04ESC|12) |07Quit |12(|04P|12) |07Previous |12(|04E|12) ";
constexpr const char* kNumberQuestion = "|12E|04nter |12T|04he |12W|04ord |12N|04umber|07: ";
constexpr int kNumberFieldColumn = 46;
constexpr int kNumberFieldWidth = 4;

void DrawHeading() {
  ConsoleGotoXY(2, 1);
  ConsoleWritePipeLn(kHeading);
  ConsoleGotoXY(1, 2);
  ConsoleWritePipe(kRule);
  ConsoleGotoXY(1, 18);
  ConsoleWritePipeLn(kRule);
}

void WriteEntry() {
  const int row = Editor.ListRow;
  ConsoleGotoXY(2, row);
  ConsoleClearEol();
  ConsoleSetFg(15);
  ConsoleWrite(std::to_string(Editor.ListNumber));
  ConsoleSetFg(9);
  ConsoleGotoXY(7, row);
  ConsoleWrite(Editor.CurrentWord.Word);
  ConsoleGotoXY(24, row);
  ConsoleSetFg(15);
  ConsoleWritePipe(Editor.CurrentWord.Hint);
}

void ClearRestOfPage() {
  for (int row = Editor.ListRow; row <= kLastEntryRow; ++row) {
    ConsoleGotoXY(1, row);
    ConsoleClearEol();
  }
}

void AnswerPage() {
  while (!Editor.PageDone) MorePrompt();
}

// Four digits as in the DOS editor, more when the file holds records past 9999.
int NumberFieldWidth(int32_t count) {
  int digits = static_cast<int>(std::to_string(std::max(count - 1, 0)).size());
  return std::max(kNumberFieldWidth, digits);
}

void EditByNumber() {
  ConsoleGotoXY(1, 19);
  ConsoleClearEol();
  ConsoleGotoXY(23, 19);
  ConsoleWritePipe(kNumberQuestion);
  std::string text = ReadField(NumberFieldWidth(Editor.WordFile.Count()), kNumberFieldColumn, 19, 1, 15, '.');
  if (!text.empty()) {
    int32_t n = StrToInt(text);
    if (n >= 0 && n < Editor.WordFile.Count()) EditWordNumber(n);
  }
  // Show the page again from its first entry, from the file as it is now.
  Editor.ListNumber = std::max(Editor.ListNumber - kPageSize, 0);
  OpenWordFileForReading();
  SetEditorWindow();
  Editor.ListRow = kFirstEntryRow;
  ConsoleClear();
  DrawHeading();
  Editor.PageDone = true;
}
}  // namespace

void ListWords() {
  SetEditorWindow();
  ConsoleClear();
  Editor.PageDone = false;
  Editor.ListNumber = 0;
  OpenWordFileForReading();
  Editor.ListRow = kFirstEntryRow;
  DrawHeading();
  for (;;) {
    if (Editor.ListNumber >= Editor.WordFile.Count()) {
      ClearRestOfPage();
      AnswerPage();
      break;
    }
    Editor.CurrentWord = Editor.WordFile.Read(Editor.ListNumber);
    WriteEntry();
    ++Editor.ListNumber;
    ++Editor.ListRow;
    if (Editor.ListRow > kLastEntryRow) {
      AnswerPage();
      if (Editor.QuitRequested) break;
    }
    Editor.PageDone = false;
  }
  Editor.QuitRequested = false;
  Editor.WordFile.Close();
}

void MorePrompt() {
  uint8_t key = 0;
  do {
    ConsoleGotoXY(10, 19);
    ConsoleWritePipe(kMorePrompt);
    ConsoleWritePipe("|07Edit|15/|07Delete");
    key = ReadKeyUpperCase();
  } while (key != 'Y' && key != 'P' && key != 'E' && key != kEsc && key != kEnter);

  switch (key) {
    case 'P':  // the listing goes on from the record one page before the one shown
      Editor.ListNumber = std::max(Editor.ListNumber - 2 * kPageSize, 0);
      Editor.ListRow = kFirstEntryRow;
      Editor.PageDone = true;
      break;
    case 'E':
      EditByNumber();
      break;
    case kEsc:
      Editor.PageDone = true;
      Editor.QuitRequested = true;
      break;
    default:  // Y or Enter: the next page
      Editor.PageDone = true;
      Editor.ListRow = kFirstEntryRow;
  }
}
