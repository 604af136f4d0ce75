#include "tests/e2e/headless_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace e2e {
namespace {
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int LeftMs(int64_t deadline) { return static_cast<int>(std::max<int64_t>(0, deadline - NowMs())); }
}  // namespace

SyslogSink::SyslogSink(const std::string& path) : path_(path) {
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd_ < 0 || path.size() >= sizeof address.sun_path) throw std::runtime_error("syslog socket");
  std::strcpy(address.sun_path, path.c_str());
  unlink(path.c_str());
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("bind " + path);
}

SyslogSink::~SyslogSink() {
  if (fd_ >= 0) close(fd_);
  unlink(path_.c_str());
}

void SyslogSink::ReadAvailable() {
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    lines_.append(buffer, static_cast<size_t>(n));
    lines_ += '\n';
  }
}

bool SyslogSink::WaitFor(const std::string& text, int timeoutMs) {
  int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    ReadAvailable();
    if (lines_.find(text) != std::string::npos) return true;
    int left = LeftMs(deadline);
    if (left == 0) return false;
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, left);
  }
}

std::string SyslogSink::Lines() {
  ReadAvailable();
  return lines_;
}

HeadlessProgram::HeadlessProgram(const HeadlessOptions& options) {
  int errPipe[2];
  if (pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> args{options.program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!entry.starts_with("BROGH_")) env.push_back(entry);
  }
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    setsid();  // no controlling terminal, as under a daemon
    int null = open("/dev/null", O_RDWR);
    dup2(options.stdinFd >= 0 ? options.stdinFd : null, STDIN_FILENO);
    dup2(options.stdoutFd >= 0 ? options.stdoutFd : null, STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    for (int fd : options.passFds) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
    if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(errPipe[1]);
  errFd_ = errPipe[0];
  fcntl(errFd_, F_SETFL, O_NONBLOCK);
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

HeadlessProgram::~HeadlessProgram() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (pidFd_ >= 0) close(pidFd_);
  if (errFd_ >= 0) close(errFd_);
}

void HeadlessProgram::ReadStandardError() {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(errFd_, buffer, sizeof buffer);
    if (n <= 0) return;
    stderr_.append(buffer, static_cast<size_t>(n));
  }
}

int HeadlessProgram::WaitForExit(int timeoutMs) {
  int64_t deadline = NowMs() + timeoutMs;
  while (!exited_) {
    ReadStandardError();
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      result_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      break;
    }
    int left = LeftMs(deadline);
    if (left == 0) return -1000;
    pollfd fds[2] = {{pidFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    poll(fds, 2, left);
  }
  ReadStandardError();
  return result_;
}

std::vector<std::string> OpenFilesOf(pid_t pid) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code readError;
    auto target = std::filesystem::read_symlink(entry.path(), readError);
    if (!readError) files.push_back(target.string());
  }
  return files;
}

}  // namespace e2e
