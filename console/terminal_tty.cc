#include "console/terminal_tty.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "console/size_report.h"
#include "platform/clock.h"
#include "platform/idle.h"

namespace {
// Set by SIGWINCH: the terminal's size is read again before the next frame.
std::atomic<bool> resized{false};
struct sigaction previousWinch {};
int winchUsers = 0;

void OnWinch(int) { resized = true; }

void WatchResizes() {
  if (winchUsers++ > 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnWinch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &previousWinch);
}

void StopWatchingResizes() {
  if (--winchUsers == 0) sigaction(SIGWINCH, &previousWinch, nullptr);
}

// Before the first frame: autowrap off (DECAWM), so the bottom-right cell never scrolls.
constexpr std::string_view kStart = "\x1b[?7l";
}  // namespace

bool TtyTerminal::Start() {
  if (fds_.isTty && !raw_.Enter(fds_.in)) return false;
  WatchResizes();
  started_ = true;
  TakeSize();
  startBytes_ = kStart;
  return true;
}

TtyTerminal::~TtyTerminal() {
  if (started_ && !gone_ && (!behind_ || Writable(250))) {
    // Default colours, autowrap back on, the cursor on the line after the program's
    // own cursor, shown. Nothing scrolls, so the last screen (the farewell, a hang-up
    // or error message) stays readable after the program.
    std::string end = "\x1b[0m\x1b[?7h\r\n\x1b[?25h";
    behind_ = false;
    Write(end);
  }
  raw_.Leave();
  if (started_) StopWatchingResizes();
  if (fds_.owned) {
    close(fds_.in);
    if (fds_.out != fds_.in) close(fds_.out);
  }
}

void TtyTerminal::TakeSize() {
  winsize size{};
  if (!fds_.isTty || ioctl(fds_.out, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    size.ws_col = kScreenCols;
    size.ws_row = kScreenRows;
  }
  UseSize(size.ws_col, size.ws_row);
}

void TtyTerminal::UseSize(int cols, int rows) {
  rows_ = std::min<int>(rows, kScreenRows);
  renderer_.SetViewport(cols, rows);
}

bool TtyTerminal::Writable(int timeoutMs) const {
  pollfd p{fds_.out, POLLOUT, 0};
  return poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLOUT) != 0;
}

bool TtyTerminal::ReadReady() const {
  pollfd p{fds_.in, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

void TtyTerminal::ReadKeys(std::deque<uint8_t>& keys) {
  if (gone_) return;
  std::vector<PcKey> decoded;
  int64_t now = MonotonicMs();
  if ((fds_.nonBlocking || ReadReady()) && !idle::SeenQuiet(fds_.in, idle::Look::Input)) {
    char buf[4096];
    ssize_t n = read(fds_.in, buf, sizeof buf);
    if (n > 0) {
      std::string bytes(buf, static_cast<size_t>(n));
      if (!fds_.isTty) {
        if (auto size = TakeSizeReports(bytes)) UseSize(size->cols, size->rows);
      }
      decoder_.Feed(bytes, now, decoded);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      gone_ = true;  // hung up (end of file) or failing (EIO): the sysop's terminal is gone
    }
  }
  decoder_.Expire(now, decoded);
  Append(decoded, keys);
}

void TtyTerminal::Append(const std::vector<PcKey>& decoded, std::deque<uint8_t>& keys) const {
  for (const PcKey& key : decoded) {
    if (keys.size() + (key.extended ? 2 : 1) > kMaxQueuedKeys) break;
    if (key.extended) keys.push_back(0);
    keys.push_back(key.code);
  }
}

int TtyTerminal::KeyWaitTimeoutMs() const {
  return gone_ ? -1 : decoder_.PendingTimeoutMs(MonotonicMs());
}

void TtyTerminal::Render(const ScreenModel& screen) {
  if (gone_) return;
  if (resized.exchange(false)) TakeSize();
  if (behind_ && !Writable(0)) return;
  std::string frame = startBytes_ + renderer_.Render(screen);
  if (frame.empty()) return;
  startBytes_.clear();
  Write(frame);
}

void TtyTerminal::Bell() {
  if (!gone_ && !behind_) Write("\a");
}

void TtyTerminal::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fds_.out, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      behind_ = true;  // the rest of the frame is lost: draw everything once it drains
      renderer_.Invalidate();
      return;
    } else {
      gone_ = true;
      return;
    }
  }
  behind_ = false;
}
