#pragma once
// The sysop's terminal behind the console: the screen model mirrored onto it and its
// keys turned into PC key codes. Owns the terminal's modes for the run (raw input,
// hidden/shown cursor) and restores them when it is destroyed.

#include <cstdint>
#include <deque>
#include <memory>

#include "console/console.h"
#include "console/screen.h"

class ConsoleTerminal {
 public:
  // The terminal the options name, or null for a headless console.
  static std::unique_ptr<ConsoleTerminal> Open(const ConsoleOptions& options);
  // A sysop's terminal reached through a connected socket (brogh-console), which the
  // terminal owns from now on.
  static std::unique_ptr<ConsoleTerminal> OverSocket(int fd);
  virtual ~ConsoleTerminal() = default;

  // Descriptor that becomes readable when keys arrive.
  virtual int KeyFd() const = 0;
  // Reads what has arrived without blocking and appends the decoded PC key codes
  // (an extended key as 0 and its scan code).
  virtual void ReadKeys(std::deque<uint8_t>& keys) = 0;
  // How long a wait for keys may block before ReadKeys must look again (a lone Esc
  // is told from the start of a sequence by a short pause), or -1.
  virtual int KeyWaitTimeoutMs() const = 0;
  // Draws what changed since the last call, in one write.
  virtual void Render(const ScreenModel& screen) = 0;
  virtual void Bell() = 0;
};
