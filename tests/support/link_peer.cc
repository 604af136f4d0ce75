#include "tests/support/link_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {
constexpr int kGuardMs = 3000;
}

DescriptorPair MakeSocketPair(int type) {
  int fds[2] = {-1, -1};
  if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds) != 0) std::perror("socketpair");
  return {fds[0], fds[1]};
}

DescriptorPair MakePty(std::string* slavePath) {
  int master = -1, slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) std::perror("openpty");
  if (slavePath) *slavePath = name;
  return {slave, master};
}

DescriptorPair MakePipe() {
  int fds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC) != 0) std::perror("pipe");
  return {fds[0], fds[1]};
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

Received ReadCaller(int fd, size_t atLeast) {
  Received got;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int wait = got.bytes.size() < atLeast ? kGuardMs : 0;
    if (poll(&p, 1, wait) <= 0) break;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) {
      got.closed = true;
      break;
    }
    got.bytes.append(buffer, static_cast<size_t>(n));
    ++got.reads;
  }
  return got;
}

std::string ReadFromLink(SerialLink& link, size_t n) {
  std::string got;
  while (got.size() < n) {
    if (link.CharReady()) {
      got += static_cast<char>(link.ReadChar());
      continue;
    }
    pollfd p{link.WaitFd(), POLLIN, 0};
    if (p.fd < 0 || poll(&p, 1, kGuardMs) <= 0) break;
  }
  return got;
}

std::unique_ptr<serial::BufferedLink> MakeLink(const std::string& channel, int stallMs) {
  serial::LinkSettings settings;
  settings.channel.name = channel;
  settings.stallMs = stallMs;
  return std::make_unique<serial::BufferedLink>(settings);
}

std::string FdName(int fd, bool raw) { return "fd:" + std::to_string(fd) + (raw ? ":raw" : ""); }

StdioSwap::StdioSwap(int in, int out) {
  std::fflush(stdout);
  savedIn_ = dup(STDIN_FILENO);
  savedOut_ = dup(STDOUT_FILENO);
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
}

StdioSwap::~StdioSwap() {
  dup2(savedIn_, STDIN_FILENO);
  dup2(savedOut_, STDOUT_FILENO);
  close(savedIn_);
  close(savedOut_);
}
