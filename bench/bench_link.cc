// bench_link: what the caller's link costs. Draws screens through the door output
// onto a socket link and counts the write() calls that reach the caller (a
// SOCK_SEQPACKET socket keeps every write a message of its own), then measures how
// long a byte from the caller takes to come out of DoorReadKey, and how much
// processor time a key wait burns while nothing arrives. Prints figures; never fails.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"
#include "door/serial.h"
#include "door/serial/buffered_link.h"
#include "platform/idle.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Caller {
  int fd;
  // Reads every message waiting; returns their count and adds their bytes.
  int Drain(size_t& bytes) const {
    int messages = 0;
    char buffer[1 << 16];
    for (;;) {
      ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return messages;
      bytes += static_cast<size_t>(n);
      ++messages;
    }
  }
};

void DrawScreen(int screen) {
  DoorClearScreen();
  for (int i = 0; i < 300; ++i) {
    std::string text = "|" + std::to_string(10 + (i + screen) % 6) + "Item " + std::to_string(i) +
                       " |07of the |15high score|07 table ";
    if (i % 12 == 11) {
      DoorWritePipeLn(text);
    } else {
      DoorWritePipe(text);
    }
  }
}

void BenchScreens(const Caller& caller) {
  constexpr int kScreens = 200;
  int writes = 0;
  size_t bytes = 0;
  auto start = Clock::now();
  for (int s = 0; s < kScreens; ++s) {
    DrawScreen(s);
    idle::WaitForInput(0);  // a key wait sends the queue first
    writes += caller.Drain(bytes);
  }
  double ms = Ms(Clock::now() - start);
  std::printf("screen of 300 DoorWritePipe calls: %.1f write() calls, %.0f bytes, %.3f ms each\n",
              static_cast<double>(writes) / kScreens, static_cast<double>(bytes) / kScreens, ms / kScreens);
}

// The caller types a byte while the door blocks in DoorReadKey.
void BenchKeyLatency(const Caller& caller) {
  constexpr int kKeys = 300;
  std::atomic<bool> waiting{false};
  std::atomic<int64_t> sentAt{0};
  std::atomic<bool> done{false};
  std::thread typist([&] {
    for (int i = 0; i < kKeys; ++i) {
      while (!waiting.exchange(false)) std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(std::chrono::milliseconds(1 + i % 7));  // the door is asleep by now
      sentAt = Clock::now().time_since_epoch().count();
      char key = static_cast<char>('a' + i % 26);
      [[maybe_unused]] auto n = write(caller.fd, &key, 1);
    }
  });
  std::thread watchdog([&] {
    for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) {
      std::printf("DoorReadKey did not return a key from the link within 10 s\n");
      std::fflush(stdout);
      _exit(1);
    }
  });
  std::vector<double> latencies;
  for (int i = 0; i < kKeys; ++i) {
    waiting = true;
    DoorReadKey();
    latencies.push_back(Ms(Clock::now().time_since_epoch() - Clock::duration(sentAt.load())));
  }
  done = true;
  typist.join();
  watchdog.join();
  std::sort(latencies.begin(), latencies.end());
  std::printf("byte from the caller to DoorReadKey: median %.3f ms, 99th %.3f ms, max %.3f ms\n",
              latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100], latencies.back());
}

// Processor time of a key wait in which nothing arrives for a while.
void BenchIdleCpu(const Caller& caller) {
  constexpr int kIdleMs = 2000;
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
    [[maybe_unused]] auto n = write(caller.fd, "x", 1);
  });
  double cpuBefore = CpuSeconds();
  auto start = Clock::now();
  DoorReadKey();
  double wall = Ms(Clock::now() - start) / 1000;
  double cpu = CpuSeconds() - cpuBefore;
  typist.join();
  std::printf("idle key wait: %.2f s waited, %.4f s processor time (%.3f%% of a core)\n", wall, cpu,
              100 * cpu / wall);
}
}  // namespace

int main() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) {
    std::perror("socketpair");
    return 1;
  }
  ConsoleResetForTest();
  Door.LocalOnly = false;
  Door.AnsiOn = true;
  Door.Graphics = 3;
  Door.StatusLineOn = false;
  Door.InactivityMinutes = 5;

  serial::LinkSettings settings;
  settings.channel.name = "fd:" + std::to_string(fds[0]) + ":raw";
  SetSerialLink(std::make_unique<serial::BufferedLink>(settings));
  if (!SerialOpen()) {
    std::printf("the link did not open\n");
    return 1;
  }
  Caller caller{fds[1]};
  BenchScreens(caller);
  BenchKeyLatency(caller);
  BenchIdleCpu(caller);
  SerialClose();
  return 0;
}
