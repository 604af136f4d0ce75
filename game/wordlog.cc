#include "game/wordlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/status.h"
#include "door/text.h"
#include "game/gamesession.h"
#include "game/widgets.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/programend.h"
#include "platform/syslog.h"

namespace {
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLineEnd = "\r\n";

constexpr int kNoticeFg = 15, kNoticeBg = 4;  // white on red
constexpr size_t kNoticeWidth = 72;            // the minutes left stay in view

bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool StandardErrorIsALog() {
  struct stat st {};
  if (fstat(STDERR_FILENO, &st) != 0 || isatty(STDERR_FILENO)) return false;
  return !SameFile(STDERR_FILENO, STDIN_FILENO) && !SameFile(STDERR_FILENO, STDOUT_FILENO);
}

bool LogSwitchedOff(const std::string& path) {
  // An empty line 8 names no file at all: it reads as no log rather than as a log
  // that cannot be created, which would stop the door after the word was saved.
  return path.empty() || UpperCase(path) == "NONE";
}

// Opens the log for appending; a log that does not exist yet is created and gets its
// heading. Never empties an existing log (another node may have just created it).
int OpenLog(const std::string& path, bool& isNew) {
  isNew = false;
  for (;;) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) {
      isNew = fd >= 0;
      return fd;
    }
  }
}
}  // namespace

std::string LogStamp() {
  LocalTime t = Now();
  std::string stamp = kDayNames[t.dayOfWeek % 7];
  stamp += ' ';
  stamp += kMonthNames[(t.month + 11) % 12];
  stamp += ' ' + IntToText(static_cast<int16_t>(t.day)) + ' ' + IntToText(static_cast<int16_t>(t.year)) + ' ';
  stamp += TwoDigits(static_cast<uint16_t>(t.hour)) + ':' + TwoDigits(static_cast<uint16_t>(t.minute)) + ':' +
           TwoDigits(static_cast<uint16_t>(t.second));
  stamp += " - ";
  return stamp;
}

void AppendWordLog(const std::string& firstLine, const std::string& secondLine) {
  if (LogSwitchedOff(Game.Config.LogPath)) return;
  bool isNew = false;
  int fd = OpenLog(ResolveFileName(Game.Config.LogPath), isNew);
  if (fd < 0) {
    // The word is saved by now: a log that cannot be written is the sysop's to
    // mend, not a reason to end the caller's session.
    ReportWordLogFailure(Game.Config.LogPath, errno);
    return;
  }
  // One write for the whole entry, so entries of nodes logging at once never interleave.
  std::string entry;
  if (isNew) entry = kLineEnd + CenterText(Door.ProgramName) + kLineEnd + kLineEnd;
  entry += firstLine + kLineEnd + secondLine + kLineEnd;
  bool written = WriteAll(fd, entry.data(), entry.size());
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) ReportWordLogFailure(Game.Config.LogPath, error);
}

void ReportWordLogFailure(const std::string& path, int error) {
  std::string what = "Can't write the word log \"" + path + "\": " + std::strerror(error);
  // The sysop's screen: on the status line, where it stays until the line is next
  // drawn whole; nothing of it goes to the caller.
  std::string shown = " " + what.substr(0, kNoticeWidth - 1);
  shown.resize(kNoticeWidth, ' ');
  ScreenWriteAt(1, kStatusLineRow, shown, kNoticeFg, kNoticeBg);
  LogProblem(what);  // `journalctl -t brogh` keeps it after the screen is gone
  // Standard error for the BBS's log, unless it is a terminal (the sysop's, which
  // shows the line above, or the caller's) or the caller's own channel.
  if (StandardErrorIsALog()) {
    std::string line = Door.ProgramName + ": " + what + "\n";
    [[maybe_unused]] bool ignored = WriteAll(STDERR_FILENO, line.data(), line.size());
  }
}
