// vorblan: the word-list editor of Quib's Hangman, run by the sysop at the console.

#include <cstdlib>

#include "console/runmain.h"
#include "editor/editorprogram.h"
#include "platform/logfile.h"
#include "platform/signals.h"
#include "platform/syslog.h"

int main() {
  OpenSysopLog("vorblan", kDoorLogFile);
  const char* terminal = std::getenv("BROGH_CONSOLE");
  ConsoleOptions options{terminal ? terminal : "", false};
  int code = RunProgram(options, [] {
    // The editor is nothing without the sysop's keys: never wait for ever without them.
    ConsoleRequireKeyboard(true);
    if (!ConsoleHasKeyboard()) {
      ReportToSysop("vorblan needs the sysop's terminal, and there is none: standard input and "
                    "output are not a terminal, and BROGH_CONSOLE names no terminal that opens.");
      return 1;
    }
    return EditorMain();
  });
  if (TerminationSignal() != 0) ReportToSysop("vorblan was ended by a signal.");
  return code;
}
