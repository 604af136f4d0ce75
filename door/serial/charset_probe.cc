#include "door/serial/charset_probe.h"

#include <cctype>
#include <charconv>

namespace serial {
namespace {
// CR, "é" in UTF-8, then the cursor position request.
constexpr std::string_view kRequest = "\r\xC3\xA9\x1b[6n";
// The column a UTF-8 terminal reports after drawing "é" at column 1.
constexpr int kUtf8Column = 2;
// ESC [ and two numbers of up to five digits: anything longer is not a report.
constexpr size_t kLongestReport = 14;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
}  // namespace

std::string_view CharsetProbe::Request() { return kRequest; }

std::string_view CharsetProbe::Cleanup() const {
  // An ANSI terminal erases the line; one that showed the request as text gets
  // blanks over the test character and "[6n".
  return Answered() ? std::string_view("\r\x1b[K") : std::string_view("\r       \r");
}

// A cursor position report is ESC [ row ; col R (ECMA-48 8.3.14). held_ keeps the
// part seen so far; any byte that does not fit lets it go as the caller's keys.
void CharsetProbe::Feed(std::string_view received) {
  for (char c : received) {
    if (!Listening()) {
      keys_ += c;
      continue;
    }
    bool fits = held_.size() >= kLongestReport ? false
                : held_.empty()          ? c == '\x1b'
                : held_.size() == 1    ? c == '['
                : IsDigit(c)           ? true
                : c == ';'             ? held_.find(';') == std::string::npos && held_.size() > 2
                : c == 'R'             ? held_.find(';') != std::string::npos && IsDigit(held_.back())
                                       : false;
    if (!fits) {
      Release();
      if (c == '\x1b') {
        held_ = c;
      } else {
        keys_ += c;
      }
      continue;
    }
    held_ += c;
    if (c == 'R') Complete();
  }
  if (givenUp_) Release();
}

void CharsetProbe::Complete() {
  std::string_view digits(held_);
  digits.remove_prefix(digits.find(';') + 1);
  digits.remove_suffix(1);
  int column = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), column);
  held_.clear();
  if (givenUp_) {
    lateReportTaken_ = true;  // the choice is made: the report only must not become keys
    return;
  }
  result_ = column == kUtf8Column ? CallerCharset::Utf8 : CallerCharset::Cp437;
}

void CharsetProbe::GiveUp() {
  givenUp_ = true;
  Release();
}

std::string CharsetProbe::TakeKeys() {
  std::string keys;
  keys.swap(keys_);
  return keys;
}

void CharsetProbe::Release() {
  keys_ += held_;
  held_.clear();
}

}  // namespace serial
