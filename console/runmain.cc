#include "console/runmain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/exithandlers.h"
#include "platform/programend.h"
#include "platform/signals.h"
#include "platform/syslog.h"

namespace {
bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) return sa.st_rdev == sb.st_rdev;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Standard error gets the problem reports unless it is the caller's channel (a BBS
// that hands the caller over on stdio often gives the door the same pty as standard
// error) or the terminal the console draws on, where the message is on screen anyway.
bool StandardErrorIsFree(const ConsoleOptions& options) {
  bool sharesStdio = SameFile(STDERR_FILENO, STDIN_FILENO) || SameFile(STDERR_FILENO, STDOUT_FILENO);
  if (options.stdioIsLink && sharesStdio) return false;
  if (ConsoleHasTerminal() && isatty(STDERR_FILENO) == 1) return false;
  return true;
}
}  // namespace

int RunProgram(const ConsoleOptions& options, const std::function<int()>& body) {
  InstallSignalHandlers();
  ConsoleStart(options);
  AllowStandardErrorReports(StandardErrorIsFree(options));
  int code = 0;
  try {
    code = body();
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (const RunTimeError& error) {
    char message[64];
    std::snprintf(message, sizeof message, "Runtime error %03d", error.number);
    ConsoleWriteLn("");
    ConsoleWriteLn(message);
    ReportToSysop(std::string(message) + (error.number == kInvalidNumericFormat
                                              ? " (a number in a file is not a number)"
                                              : " (a file could not be read or written)"));
    code = error.number;
  }
  try {
    RunExitHandlers();
  } catch (...) {
  }
  ConsoleStop();
  return code & 0xFF;
}
