#include "console/size_report.h"

#include <cstdlib>

std::string SizeReport(TerminalSize size) {
  return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.cols) + "t";
}

namespace {
// Digits at pos up to the terminator: their value (at most 4 digits), pos moved past it.
std::optional<int> Number(const std::string& bytes, size_t& pos, char terminator) {
  size_t start = pos;
  while (pos < bytes.size() && pos - start < 5 && bytes[pos] >= '0' && bytes[pos] <= '9') ++pos;
  if (pos == start || pos - start > 4 || pos >= bytes.size() || bytes[pos] != terminator) return std::nullopt;
  int value = std::atoi(bytes.substr(start, pos - start).c_str());
  ++pos;
  return value;
}
}  // namespace

std::optional<TerminalSize> TakeSizeReports(std::string& bytes) {
  static constexpr std::string_view kIntro = "\x1b[8;";
  std::optional<TerminalSize> last;
  for (size_t at = bytes.find(kIntro); at != std::string::npos; at = bytes.find(kIntro, at)) {
    size_t pos = at + kIntro.size();
    auto rows = Number(bytes, pos, ';');
    auto cols = rows ? Number(bytes, pos, 't') : std::nullopt;
    if (!rows || !cols) {
      ++at;
      continue;
    }
    if (*rows > 0 && *cols > 0) last = TerminalSize{*rows, *cols};
    bytes.erase(at, pos - at);
  }
  return last;
}
