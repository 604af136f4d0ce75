#include "editor/editorprogram.h"

#include <sys/stat.h>

#include <string>

#include "console/console.h"
#include "door/text.h"
#include "editor/editorscreens.h"
#include "editor/editorstate.h"
#include "editor/editwords.h"
#include "editor/fieldinput.h"
#include "editor/listing.h"
#include "editor/pipewriter.h"
#include "platform/files.h"
#include "platform/pathparts.h"
#include "platform/programend.h"
#include "platform/syslog.h"

namespace {
constexpr uint8_t kEsc = 27;

constexpr const char* kMissingFile1 =
    "|07 |12T|04he |12d|04ata |12f|04ile |15(|07WORDS.DAT|15) |09*|14MUST|09* |12e|04xists |12i|04n |12t|04he";
constexpr const char* kMissingFile2 = " |12c|04urrent |12d|04irectory|15!";
constexpr const char* kNotAPlainFile =
    "|07 |12T|04he |12d|04ata |12f|04ile |15(|07WORDS.DAT|15) |12i|04s |12n|04ot |12a |12p|04lain |12f|04ile|15!";

// A FIFO, a device or a directory under the word file's name: said on the top line
// and in the sysop's log, and the run ends at once with exit code 1, as a start-up
// error, instead of waiting in the open for a writer that never comes.
[[noreturn]] void RefuseWordFileThatIsNoFile(const std::string& path) {
  ConsoleClear();
  ConsoleGotoXY(1, 1);
  ConsoleWritePipe(kNotAPlainFile);
  ConsoleNewLine();
  ConsoleNewLine();
  ReportToSysop("The word file " + AbsolutePath(path) +
                " is not a plain file (a FIFO, a device or a directory): vorblan has nothing to edit.");
  EndProgram(1);
}

uint8_t ReadMenuChoice() {
  for (;;) {
    ConsoleGotoXY(25, 17);
    ConsoleWritePipe("|12S|04election|07: ");
    uint8_t key = ReadKeyUpperCase();
    if (key == 'L' || key == 'E' || key == kEsc) return key;
  }
}
}  // namespace

int EditorMain() {
  CheckDataFile();
  while (!Editor.QuitRequested) EditorMenu();
  return 0;
}

void CheckDataFile() {
  {
    // A game saving scores stages them in the same file: only remove it when no one
    // is in the middle of a rewrite.
    SharedFilesLock lock;
    if (FileExists(kTempFileName)) EraseFile(kTempFileName);
  }
  const std::string path = ResolveFileName(kWordFileName);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) RefuseWordFileThatIsNoFile(path);
  if (FileExists(kWordFileName)) {
    ConsoleSetWindow(1, 1, 80, 25);
    ConsoleClear();
    DrawEditorFrame();
    return;
  }
  ConsoleClear();
  ConsoleGotoXY(1, 1);
  ConsoleWritePipe(kMissingFile1);
  ConsoleWritePipe(kMissingFile2);
  ConsoleDelay(1000);
  ConsoleNewLine();
  ConsoleNewLine();
  Editor.QuitRequested = true;
}

void EditorMenu() {
  SetEditorWindow();
  ConsoleClear();
  DrawEditorHeader();
  ConsoleGotoXY(25, 9);
  ConsoleWritePipeLn("|15( |12L |15) |07List Words");
  ConsoleGotoXY(25, 11);
  ConsoleWritePipeLn("|15( |12E |15) |07Edit/Delete Words");
  ConsoleGotoXY(25, 14);
  ConsoleWritePipeLn("|15(|12Esc|15) |07Quit");
  switch (ReadMenuChoice()) {
    case 'L': ListWords(); break;
    case 'E': EditAllWords(); break;
    default: QuitEditor();
  }
}

void QuitEditor() {
  Editor.QuitRequested = true;
  ConsoleSetWindow(1, 1, 80, 25);
  ConsoleSetFg(7);
  ConsoleClear();
}
