#pragma once
// Programs started the way a BBS daemon starts them, with no terminal at all, and the
// places a sysop looks for what went wrong: standard error and the system log. The
// log is a unix datagram socket the program is pointed at (BROGH_SYSLOG_SOCKET), so
// the test reads exactly the lines a syslog daemon would get.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace e2e {

class SyslogSink {
 public:
  explicit SyslogSink(const std::string& path);
  ~SyslogSink();
  SyslogSink(const SyslogSink&) = delete;
  SyslogSink& operator=(const SyslogSink&) = delete;

  const std::string& Path() const { return path_; }
  // Waits (blocking in poll) until a line holding `text` has come.
  bool WaitFor(const std::string& text, int timeoutMs);
  // Every line received so far, each ended by "\n".
  std::string Lines();

 private:
  void ReadAvailable();
  std::string path_;
  int fd_ = -1;
  std::string lines_;
};

struct HeadlessOptions {
  std::string program;
  std::vector<std::string> args;
  std::string workDir;
  std::vector<std::pair<std::string, std::string>> env;
  // Standard input and output: /dev/null unless a descriptor is given.
  int stdinFd = -1;
  int stdoutFd = -1;
  // Descriptors inherited under the same numbers.
  std::vector<int> passFds;
};

// A program whose standard error is a pipe the test reads.
class HeadlessProgram {
 public:
  explicit HeadlessProgram(const HeadlessOptions& options);
  ~HeadlessProgram();
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // The exit code, the negative signal number, or -1000 when it did not end in time.
  int WaitForExit(int timeoutMs);
  const std::string& StandardError() const { return stderr_; }

 private:
  void ReadStandardError();
  pid_t pid_ = -1;
  int pidFd_ = -1;
  int errFd_ = -1;
  bool exited_ = false;
  int result_ = -1000;
  std::string stderr_;
};

// The descriptors the process has open, as the paths they lead to.
std::vector<std::string> OpenFilesOf(pid_t pid);

}  // namespace e2e
