#include "editor/editrecord.h"

#include <cstdint>

#include "console/console.h"
#include "door/text.h"
#include "editor/editorscreens.h"
#include "editor/editorstate.h"
#include "editor/fieldinput.h"
#include "editor/pipewriter.h"

namespace {
constexpr char kFieldDot = '\xF9';  // CP437 249, a small centred dot
constexpr int kWhite = 15;
constexpr int kBlue = 1;
constexpr int kLightBlue = 9;

constexpr const char* kNewWordPrompt =
    "|12N|04ew |12W|04ord |15(|07<|14ENTER|07> |12t|04o |12l|04eave |12u|04nchanged|15)|07: ";
constexpr const char* kNewHintPrompt =
    "|12N|04ew |12H|04int |15(|07<|14ENTER|07> |12t|04o |12l|04eave |12u|04nchanged|15)|07: ";
constexpr const char* kSavePrompt =
    "|12W|04ould |12y|04ou |12l|04ike |12t|04o |12s|04ave? |15(|04Y|07/|04n|15)";

// The bracketed field at `row` between columns 3 and closeColumn, read with ReadField.
std::string AskField(int row, int closeColumn, int maxLength) {
  ConsoleGotoXY(3, row);
  ConsoleWritePipe("|07[");
  ConsoleGotoXY(closeColumn, row);
  ConsoleWritePipe("|07]");
  return ReadField(maxLength, 4, row, kWhite, kBlue, kFieldDot);
}

// Y or Enter saves, N does not; other keys ask again.
bool AskSave() {
  for (;;) {
    ConsoleGotoXY(3, 16);
    ConsoleWritePipe(kSavePrompt);
    uint8_t key = ReadKeyUpperCase();
    if (key == 'Y' || key == 13) return true;
    if (key == 'N') return false;
  }
}
}  // namespace

void ShowWordRecord() {
  ConsoleGotoXY(5, 8);
  ConsoleWritePipe("|01Word: ");
  ConsoleSetFg(kWhite);
  ConsoleClearEol();
  ConsoleWriteLn(Editor.CurrentWord.Word);
  ConsoleGotoXY(5, 10);
  ConsoleWritePipe("|01Hint: ");
  ConsoleSetFg(kWhite);
  ConsoleClearEol();
  ConsoleWritePipeLn(Editor.CurrentWord.Hint);
}

void EditWordRecord() {
  SetEditorWindow();
  ConsoleClear();
  const WordRecord& old = Editor.CurrentWord;

  ConsoleGotoXY(3, 6);
  ConsoleWritePipe("|12O|04ld |12W|04ord|07: ");
  ConsoleSetFg(kLightBlue);
  ConsoleWrite(old.Word);
  ConsoleGotoXY(3, 8);
  ConsoleWritePipe(kNewWordPrompt);
  std::string word = AskField(9, 19, static_cast<int>(kWordCapacity));
  word = UpperCase(word.empty() ? old.Word : word);

  ConsoleGotoXY(3, 11);
  ConsoleWritePipe("|12O|04ld |12H|04int|07: ");
  ConsoleSetFg(kLightBlue);
  ConsoleWritePipe(old.Hint);
  ConsoleGotoXY(3, 13);
  ConsoleWritePipe(kNewHintPrompt);
  std::string hint = AskField(14, 54, static_cast<int>(kHintCapacity));
  if (hint.empty()) hint = old.Hint;

  if (AskSave()) Editor.CurrentWord = WordRecord{word, hint};
  ConsoleClear();
}
