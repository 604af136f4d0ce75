#include "game/wordlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "door/doorstate.h"
#include "door/text.h"
#include "game/gamesession.h"
#include "game/widgets.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/programend.h"

namespace {
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLineEnd = "\r\n";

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
  if (fd < 0) FailFileError(errno);
  // One write for the whole entry, so entries of nodes logging at once never interleave.
  std::string entry;
  if (isNew) entry = kLineEnd + CenterText(Door.ProgramName) + kLineEnd + kLineEnd;
  entry += firstLine + kLineEnd + secondLine + kLineEnd;
  bool written = WriteAll(fd, entry.data(), entry.size());
  int error = errno;
  close(fd);
  if (!written) FailFileError(error);
}
