// bench_close: how long the door's link takes to let go of the caller's line after
// the last screen: it waits until the reader has taken the bytes where the system can
// tell (socket, pipe), gives a pty's reader a fixed moment, and never waits more than
// about a second. Prints figures; never fails.
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "door/serial/buffered_link.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Reads everything that arrives on fd until stop is set.
void Reader(int fd, const std::atomic<bool>& stop) {
  char buffer[4096];
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) > 0 && read(fd, buffer, sizeof buffer) <= 0) return;
  }
}

// Sends a farewell-sized screen and times Close.
double TimeClose(const std::string& channel, int readerFd, bool reading) {
  serial::LinkSettings settings;
  settings.channel.name = channel;
  serial::BufferedLink link(settings);
  if (!link.Open()) return -1;
  std::atomic<bool> stop{false};
  std::thread reader;
  if (reading) reader = std::thread(Reader, readerFd, std::cref(stop));
  link.Send(std::string(2000, 'x') + "\x1b[0m");
  link.SendQueued();
  auto start = Clock::now();
  link.Close();
  double ms = Ms(Clock::now() - start);
  stop = true;
  if (reader.joinable()) reader.join();
  return ms;
}

void Report(const char* what, double ms) { std::printf("  %-48s %7.1f ms\n", what, ms); }
}  // namespace

int main() {
  std::printf("bench_close: time from the last byte to the line let go\n");
  for (bool reading : {true, false}) {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    Report(reading ? "socket, the reader takes the bytes" : "socket, the reader reads nothing",
           TimeClose("fd:" + std::to_string(sv[0]) + ":raw", sv[1], reading));
    close(sv[1]);
  }
  for (bool reading : {true, false}) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    // The pipe's write end is the channel (as standard output is to a piping BBS).
    Report(reading ? "pipe, the reader takes the bytes" : "pipe, the reader reads nothing",
           TimeClose("fd:" + std::to_string(fds[1]), fds[0], reading));
    close(fds[0]);
  }
  {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 1;
    Report("pty (no way to see what the reader took)", TimeClose("fd:" + std::to_string(slave), master, true));
    close(master);
  }
  return 0;
}
