// vorblan: the word-list editor of Quib's Hangman, run by the sysop at the console.

#include <cstdlib>

#include "console/runmain.h"
#include "editor/editorprogram.h"

int main() {
  const char* terminal = std::getenv("BROGH_CONSOLE");
  ConsoleOptions options{terminal ? terminal : "", false};
  return RunProgram(options, [] { return EditorMain(); });
}
