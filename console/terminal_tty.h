#pragma once
// The console mirrored on a real terminal: raw-mode keys decoded into PC key codes,
// the screen drawn by the renderer in one write per refresh, the bell as BEL. When
// the terminal goes away (hang-up, read error, write error) it turns itself off: no
// more reads or writes, and no descriptor left to wake the waits.
//
// A terminal that stops taking output (a watching pty nobody reads) must never hold
// the door up: output goes to a non-blocking descriptor, a frame that does not fit is
// cut off, and the whole screen is drawn again once the terminal takes bytes again.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/keydecoder.h"
#include "console/renderer.h"
#include "console/terminal.h"
#include "platform/rawtty.h"

struct TerminalFds {
  int in = -1;
  int out = -1;
  bool owned = false;        // opened for the console: closed at the end
  bool nonBlocking = false;  // reads and writes never block
  // A terminal device (raw mode, its size asked); false for a sysop attached through
  // the console socket, whose program keeps its own terminal raw and reports its size
  // among the keys (size_report.h): 80 x 25 until it does.
  bool isTty = true;
};

class TtyTerminal final : public ConsoleTerminal {
 public:
  // Most keys kept waiting; more typed ahead are dropped, as the PC's keyboard buffer did.
  static constexpr size_t kMaxQueuedKeys = 256;

  explicit TtyTerminal(const TerminalFds& fds) : fds_(fds) {}
  ~TtyTerminal() override;

  // Raw mode and the terminal's size; false when the modes cannot be set.
  bool Start();

  int KeyFd() const override { return gone_ ? -1 : fds_.in; }
  void ReadKeys(std::deque<uint8_t>& keys) override;
  int KeyWaitTimeoutMs() const override;
  void Render(const ScreenModel& screen) override;
  void Bell() override;

 private:
  void Write(std::string_view bytes);
  bool Writable(int timeoutMs) const;
  bool ReadReady() const;
  void TakeSize();
  void UseSize(int cols, int rows);
  void Append(const std::vector<PcKey>& decoded, std::deque<uint8_t>& keys) const;

  TerminalFds fds_;
  RawMode raw_;
  KeyDecoder decoder_;
  Renderer renderer_;
  std::string startBytes_;  // sent before the first frame
  bool gone_ = false;
  bool behind_ = false;      // the last write did not fit: wait until it takes bytes
  bool started_ = false;
  int rows_ = kScreenRows;
};
