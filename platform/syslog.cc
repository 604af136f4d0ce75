#include "platform/syslog.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/logfile.h"
#include "platform/pathparts.h"

namespace {
std::string logIdent = "brogh";
bool stderrAllowed = true;
std::string logFilePath;  // absolute; empty: no log file

// Control characters in a message (a name from a drop file) would break the log line.
std::string Printable(std::string_view message) {
  std::string text(message);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return text;
}

// The test seam: one datagram per line to the socket BROGH_SYSLOG_SOCKET names.
bool SendToSocket(int priority, const std::string& text) {
  const char* path = std::getenv("BROGH_SYSLOG_SOCKET");
  if (!path || !*path) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) return true;  // named, but unusable
  std::strcpy(address.sun_path, path);
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  std::string line = "<" + std::to_string(LOG_USER | priority) + ">" + logIdent + "[" +
                     std::to_string(getpid()) + "]: " + text;
  [[maybe_unused]] auto sent = sendto(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                      reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
  return true;
}

void Log(int priority, std::string_view message) {
  std::string text = Printable(message);
  if (!logFilePath.empty()) AppendToLogFile(logFilePath, LogFileLine(logIdent, getpid(), text));
  if (SendToSocket(priority, text)) return;
  syslog(priority, "%s", text.c_str());
}
}  // namespace

void OpenSysopLog(const char* ident, const char* logFile) {
  logIdent = ident;
  logFilePath = logFile ? AbsolutePath(logFile) : std::string();
  openlog(logIdent.c_str(), LOG_PID | LOG_NDELAY, LOG_USER);
}

void ReportToSysop(std::string_view message) {
  Log(LOG_ERR, message);
  if (!stderrAllowed) return;
  std::string line = logIdent + ": " + Printable(message) + "\n";
  [[maybe_unused]] auto written = write(STDERR_FILENO, line.data(), line.size());
}

void LogProblem(std::string_view message) { Log(LOG_ERR, message); }

void LogVisit(std::string_view message) { Log(LOG_NOTICE, message); }

void AllowStandardErrorReports(bool allowed) { stderrAllowed = allowed; }
