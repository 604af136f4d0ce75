// brogh: Quib's Hangman, a BBS door.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/runmain.h"
#include "door/linkconfig.h"
#include "door/visitlog.h"
#include "game/gamesession.h"
#include "game/mainprogram.h"
#include "platform/logfile.h"
#include "platform/syslog.h"

namespace {

// The help goes to standard output before the door starts: no drop file is read and
// the link is not touched. On a terminal the screen is cleared first, as the DOS
// door did; piped help is the plain nine lines.
int ShowHelp() {
  if (isatty(STDOUT_FILENO)) std::fputs("\x1b[H\x1b[2J", stdout);
  std::string help = HelpText();
  std::fwrite(help.data(), 1, help.size(), stdout);
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (IsHelpRequest(args)) return ShowHelp();
  OpenSysopLog("brogh", kDoorLogFile);
  const char* terminal = std::getenv("BROGH_CONSOLE");
  // The console has to know before it opens whether standard input and output carry
  // the caller, so the drop file is looked at once ahead of the start-up.
  std::string channel = CallerChannelAtStart(args, kConfigFileName);
  ConsoleOptions options{terminal ? terminal : "", ChannelIsStdio(channel),
                         [channel](int fd) { return TerminalIsChannel(fd, channel); }};
  return FinishVisit(RunProgram(options, [&] { return GameMain(args); }));
}
