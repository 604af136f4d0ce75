#pragma once
// Finding out whether the caller's terminal reads UTF-8. The door writes a character
// in UTF-8 at the start of the line and asks where the cursor went (ESC [ 6 n, the
// device status report of ECMA-48 8.3.35). "é" in UTF-8 is two bytes: a UTF-8
// terminal draws one character and reports column 2; a code page 437 terminal (or
// any other 8-bit one) draws two and reports column 3. A terminal without ANSI does
// not answer at all, and the door stays with code page 437.
//
// The probe is a pure parser: the link sends Request(), feeds it what the caller
// sends until Answered() or its time is up, and then takes the caller's keys that
// arrived meanwhile (the cursor report taken out) with TakeKeys().

#include <optional>
#include <string>
#include <string_view>

#include "door/serial/charset_codec.h"

namespace serial {

class CharsetProbe {
 public:
  // How long a terminal may take to answer.
  static constexpr int kAnswerMs = 500;

  // What to send to the caller: the test character and the cursor position request.
  static std::string_view Request();
  // What to send once the probe is over, to wipe the test character (spaces for a
  // terminal that took the request as text).
  std::string_view Cleanup() const;

  void Feed(std::string_view received);
  bool Answered() const { return result_.has_value(); }
  // The character set the answer shows; code page 437 without an answer.
  CallerCharset Result() const { return result_.value_or(CallerCharset::Cp437); }
  // The time is up: a report still coming is no longer waited for. A report that
  // arrives whole in one later read is still taken out (a slow line).
  void GiveUp();
  // The caller's bytes that were not part of the report, in order.
  std::string TakeKeys();

  // Still looking for a report in what arrives.
  bool Listening() const { return !result_ && !lateReportTaken_; }

 private:
  void Release();
  void Complete();

  std::optional<CallerCharset> result_;
  bool givenUp_ = false;
  bool lateReportTaken_ = false;
  std::string held_;  // a report under way: ESC [ row ; col
  std::string keys_;
};

}  // namespace serial
