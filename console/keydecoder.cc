#include "console/keydecoder.h"

#include <optional>

#include "console/cp437.h"

namespace {
// PC scan codes of the extended keys.
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                  kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kF11 = 133, kF12 = 134,
                  kShiftTab = 15, kCtrlAt = 3, kAltMinus = 130, kAltEquals = 131, kAlt1 = 120;

// Scan codes of the letter keys A to Z, which Alt+letter delivers.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

PcKey Plain(uint8_t code) { return PcKey{false, code}; }
PcKey Extended(uint8_t code) { return PcKey{true, code}; }

// No key number reaches this; a larger parameter stays here and names no key.
constexpr int kParamCeiling = 9999;

// The first number of a parameter string ("15;2" gives 15), or 0 when there is none.
// A terminal (or anyone typing into it) may send any number of digits: the value
// stops growing at the ceiling instead of overflowing.
int FirstParam(const std::string& params) {
  int value = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    value = value >= kParamCeiling ? kParamCeiling : value * 10 + (c - '0');
  }
  return value;
}

// VT220-style keys, ESC [ n ~ (xterm, Linux console), with rxvt's ^ $ @ for modifiers.
uint8_t TildeKey(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(kF1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(kF1 + 5 + n - 17);
    case 23: return kF11;
    case 24: return kF12;
    default: return 0;
  }
}

// Final bytes shared by CSI and SS3: cursor keys, Home/End, F1-F4 (ECMA-48 CUU..CUB
// letters as terminals send them for keys), and rxvt's lower-case modified arrows.
uint8_t LetterKey(uint8_t final) {
  switch (final) {
    case 'A': case 'a': return kUp;
    case 'B': case 'b': return kDown;
    case 'C': case 'c': return kRight;
    case 'D': case 'd': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<uint8_t>(kF1 + final - 'P');
    default: return 0;
  }
}

bool IsTildeFinal(uint8_t byte) { return byte == '~' || byte == '^' || byte == '@' || byte == '$'; }
bool IsPrivateMarker(const std::string& params) {
  return !params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?');
}

// The key an ESC [ ... final sequence stands for, or nothing.
std::optional<PcKey> CsiKey(const std::string& params, uint8_t final) {
  if (IsPrivateMarker(params)) return std::nullopt;  // reports and mouse events, not keys
  if (IsTildeFinal(final)) {
    uint8_t scan = TildeKey(FirstParam(params));
    return scan ? std::optional(Extended(scan)) : std::nullopt;
  }
  if (final == 'Z') return Extended(kShiftTab);
  uint8_t scan = LetterKey(final);
  return scan ? std::optional(Extended(scan)) : std::nullopt;
}

// The key an ESC O final sequence stands for: cursor and function keys, and the
// keypad in application mode.
std::optional<PcKey> Ss3Key(uint8_t final) {
  if (uint8_t scan = LetterKey(final)) return Extended(scan);
  if (final == 'M') return Plain(13);
  if (final >= 'p' && final <= 'y') return Plain(static_cast<uint8_t>('0' + final - 'p'));
  switch (final) {
    case 'j': return Plain('*');
    case 'k': return Plain('+');
    case 'm': return Plain('-');
    case 'n': return Plain('.');
    case 'o': return Plain('/');
    default: return std::nullopt;
  }
}

// Alt with a letter, digit, minus or equals (ESC then the key), or nothing.
std::optional<PcKey> AltKey(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return Extended(kLetterScan[byte - 'a']);
  if (byte >= 'A' && byte <= 'Z') return Extended(kLetterScan[byte - 'A']);
  if (byte >= '1' && byte <= '9') return Extended(static_cast<uint8_t>(kAlt1 + byte - '1'));
  if (byte == '0') return Extended(kAlt1 + 9);
  if (byte == '-') return Extended(kAltMinus);
  if (byte == '=') return Extended(kAltEquals);
  return std::nullopt;
}
}  // namespace

void KeyDecoder::Feed(std::string_view bytes, int64_t nowMs, std::vector<PcKey>& keys) {
  Expire(nowMs, keys);
  now_ = nowMs;
  for (char c : bytes) Step(static_cast<uint8_t>(c), keys);
}

void KeyDecoder::Expire(int64_t nowMs, std::vector<PcKey>& keys) {
  if (state_ == State::Ground || nowMs - pendingSince_ < kSequencePauseMs) return;
  if (state_ == State::Escape) {
    keys.push_back(Plain(27));
  } else if (state_ == State::Ss3 && params_.empty()) {
    keys.push_back(Extended(kLetterScan['O' - 'A']));
  } else if (state_ == State::Csi && params_.empty() && !overflow_) {
    keys.push_back(Plain(27));
    keys.push_back(Plain('['));
  }
  state_ = State::Ground;
}

int KeyDecoder::PendingTimeoutMs(int64_t nowMs) const {
  if (state_ == State::Ground) return -1;
  int64_t left = pendingSince_ + kSequencePauseMs - nowMs;
  return left > 0 ? static_cast<int>(left) : 0;
}

void KeyDecoder::Begin(State state) {
  if (state_ == State::Ground) pendingSince_ = now_;
  state_ = state;
  params_.clear();
  overflow_ = false;
}

void KeyDecoder::Step(uint8_t byte, std::vector<PcKey>& keys) {
  switch (state_) {
    case State::Ground: Ground(byte, keys); break;
    case State::Escape: Escape(byte, keys); break;
    case State::Csi:
    case State::Ss3: Sequence(byte, keys); break;
    case State::LinuxFunction: LinuxFunction(byte, keys); break;
    case State::Utf8: Utf8(byte, keys); break;
  }
}

void KeyDecoder::Ground(uint8_t byte, std::vector<PcKey>& keys) {
  if (byte == 27) {
    Begin(State::Escape);
  } else if (byte == 127) {
    keys.push_back(Plain(8));  // the terminal's Backspace is the PC's
  } else if (byte == 0) {
    keys.push_back(Extended(kCtrlAt));  // Ctrl+@ on the PC; a bare 0 would start an extended key
  } else if (byte < 0x80) {
    keys.push_back(Plain(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    Begin(State::Utf8);
    utf8Left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8Min_ = byte >= 0xF0 ? 0x10000 : byte >= 0xE0 ? 0x800 : 0x80;
    codePoint_ = byte & (0x3F >> utf8Left_);
  }
  // Any other byte cannot start a UTF-8 character: dropped.
}

void KeyDecoder::Escape(uint8_t byte, std::vector<PcKey>& keys) {
  if (byte == '[') {
    Begin(State::Csi);
  } else if (byte == 'O') {
    Begin(State::Ss3);
  } else if (byte == 27) {
    keys.push_back(Plain(27));  // Esc pressed twice: the first was a lone Esc
    state_ = State::Ground;
    Begin(State::Escape);
  } else if (auto alt = AltKey(byte)) {
    keys.push_back(*alt);
    state_ = State::Ground;
  } else {
    keys.push_back(Plain(27));  // Esc, then a key that has no Alt form here
    state_ = State::Ground;
    Ground(byte, keys);
  }
}

// Parameter and intermediate bytes, then a final byte (ECMA-48 5.4). ESC or a
// control byte inside a sequence abandons it.
void KeyDecoder::Sequence(uint8_t byte, std::vector<PcKey>& keys) {
  bool csi = state_ == State::Csi;
  if (csi && byte == '[' && params_.empty()) {
    state_ = State::LinuxFunction;  // the Linux console's ESC [ [ A .. E for F1-F5
    return;
  }
  if (byte < 0x20 || byte > 0x7E) {
    state_ = State::Ground;
    Ground(byte, keys);
    return;
  }
  bool final = byte >= 0x40 || (csi && byte == '$' && !params_.empty());
  if (!final) {
    if (params_.size() < kMaxParams) {
      params_ += static_cast<char>(byte);
    } else {
      overflow_ = true;
    }
    return;
  }
  state_ = State::Ground;
  if (overflow_) return;
  std::optional<PcKey> key = csi ? CsiKey(params_, byte) : Ss3Key(byte);
  if (key) keys.push_back(*key);
}

void KeyDecoder::LinuxFunction(uint8_t byte, std::vector<PcKey>& keys) {
  state_ = State::Ground;
  if (byte >= 'A' && byte <= 'E') {
    keys.push_back(Extended(static_cast<uint8_t>(kF1 + byte - 'A')));
  } else if (byte < 0x20 || byte > 0x7E) {
    Ground(byte, keys);
  }
}

void KeyDecoder::Utf8(uint8_t byte, std::vector<PcKey>& keys) {
  if ((byte & 0xC0) != 0x80) {  // the character broke off: drop it, the byte starts afresh
    state_ = State::Ground;
    Ground(byte, keys);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Left_ > 0) return;
  state_ = State::Ground;
  bool valid = codePoint_ >= utf8Min_ && codePoint_ <= 0x10FFFF && (codePoint_ < 0xD800 || codePoint_ > 0xDFFF);
  if (!valid) return;
  if (auto cp = cp437::FromUnicode(codePoint_)) keys.push_back(Plain(*cp));
}
