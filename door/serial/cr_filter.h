#pragma once
// The caller's Enter key as the door expects it: a lone CR. A NUL right after a CR
// is dropped on every channel (a telnet client's CR NUL); on telnet a LF right after
// a CR is dropped too (CR LF). The pair may be split between two reads.

#include <string>
#include <string_view>

namespace serial {

class CrFilter {
 public:
  explicit CrFilter(bool dropLineFeed) : dropLineFeed_(dropLineFeed) {}

  void Apply(std::string_view in, std::string& out) {
    for (char c : in) {
      bool follower = c == '\0' || (dropLineFeed_ && c == '\n');
      if (!(afterCr_ && follower)) out += c;
      afterCr_ = c == '\r';
    }
  }

 private:
  bool dropLineFeed_;
  bool afterCr_ = false;
};

}  // namespace serial
