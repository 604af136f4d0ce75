// brogh: Quib's Hangman, a BBS door.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/runmain.h"
#include "door/linkconfig.h"
#include "game/mainprogram.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (IsHelpRequest(args)) {
    std::string help = HelpText();
    std::fwrite(help.data(), 1, help.size(), stdout);
    return 1;
  }
  const char* terminal = std::getenv("BROGH_CONSOLE");
  ConsoleOptions options{terminal ? terminal : "", LinkUsesStdio()};
  return RunProgram(options, [&] { return GameMain(args); });
}
