#pragma once
// Bytes from the sysop's terminal turned into the keys of a PC keyboard. An ordinary
// key is its byte (Backspace 8 whatever the terminal sends, Enter 13, Tab 9, Esc 27);
// an extended key is a scan code (arrows, Home/End/PgUp/PgDn/Ins/Del, F1-F12,
// Alt+letter, Alt+digit, Alt+minus 130, Alt+= 131). Understands the escape sequences
// of xterm, the Linux console and rxvt (CSI and SS3 forms, modifiers ignored) and
// UTF-8 input of the characters code page 437 has. Unknown sequences are dropped
// whole. A lone Esc is told from the start of a sequence by a short pause.
//
// Pure: time comes in as an argument; nothing is read or written here. Memory stays
// bounded whatever bytes arrive.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PcKey {
  bool extended = false;  // delivered as 0 followed by code
  uint8_t code = 0;       // the character byte, or the scan code of an extended key
  bool operator==(const PcKey&) const = default;
};

class KeyDecoder {
 public:
  // How long the bytes of one sequence may be apart: a terminal sends a sequence in
  // one piece, a person does not type Esc and "[" that fast.
  static constexpr int kSequencePauseMs = 40;

  // Decodes bytes that were read at nowMs and appends the finished keys.
  void Feed(std::string_view bytes, int64_t nowMs, std::vector<PcKey>& keys);
  // Settles a partial sequence whose pause has run out: a lone Esc becomes the Esc
  // key, ESC O the Alt+O key, ESC [ the keys Esc and "["; other partials are dropped.
  void Expire(int64_t nowMs, std::vector<PcKey>& keys);
  // Milliseconds until Expire will settle the partial sequence, or -1 with none.
  int PendingTimeoutMs(int64_t nowMs) const;

 private:
  enum class State { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8 };
  static constexpr size_t kMaxParams = 16;

  void Step(uint8_t byte, std::vector<PcKey>& keys);
  void Ground(uint8_t byte, std::vector<PcKey>& keys);
  void Escape(uint8_t byte, std::vector<PcKey>& keys);
  void Sequence(uint8_t byte, std::vector<PcKey>& keys);
  void LinuxFunction(uint8_t byte, std::vector<PcKey>& keys);
  void Utf8(uint8_t byte, std::vector<PcKey>& keys);
  void Begin(State state);

  State state_ = State::Ground;
  int64_t pendingSince_ = 0;
  int64_t now_ = 0;
  std::string params_;    // parameter bytes of the sequence being read
  bool overflow_ = false; // too many parameter bytes: the sequence is dropped at its end
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
  char32_t utf8Min_ = 0;  // smallest code point its length may carry (no overlong forms)
};
