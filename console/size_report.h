#pragma once
// A terminal reached through the console socket has no size the door can ask for:
// brogh-console tells it, at the attach and whenever its terminal is resized, in the
// form xterm reports a size (ESC [ 8 ; rows ; cols t) among the keys. The door takes
// those reports out before the key decoder sees the bytes (one the decoder does see,
// cut in two by a read, is dropped there as an unknown sequence).

#include <optional>
#include <string>

struct TerminalSize {
  int rows = 0;
  int cols = 0;
  bool operator==(const TerminalSize&) const = default;
};

std::string SizeReport(TerminalSize size);
// Takes every whole size report out of bytes; the last one's size, if any.
std::optional<TerminalSize> TakeSizeReports(std::string& bytes);
