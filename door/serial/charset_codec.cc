#include "door/serial/charset_codec.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "console/cp437.h"

namespace serial {
namespace {
constexpr size_t kParamsKept = 8;  // enough to tell "2" from anything else

// The control bytes a caller's terminal acts on; every other byte below 32 is a
// glyph of the PC font.
bool IsTerminalControl(uint8_t byte) {
  switch (byte) {
    case 0: case 7: case 8: case 9: case 10: case 12: case 13: case 27: return true;
    default: return false;
  }
}

struct LookAlike {
  char32_t ch;
  char byte;
};
// Characters a keyboard or phone gives that code page 437 lacks, for a plain byte
// that means the same in a word or a hint.
constexpr std::array<LookAlike, 14> kLookAlikes = {{
    {U'\u2018', '\''}, {U'\u2019', '\''}, {U'\u201A', '\''}, {U'\u2032', '\''},
    {U'\u00B4', '\''}, {U'\u201C', '"'},  {U'\u201D', '"'},  {U'\u201E', '"'},
    {U'\u2010', '-'},  {U'\u2011', '-'},  {U'\u2013', '-'},  {U'\u2014', '-'},
    {U'\u2212', '-'},  {U'\u2026', '.'},
}};

// The length of the UTF-8 character a byte begins, or 0 when it begins none.
int LeadLength(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}
}  // namespace

std::optional<CallerCharset> ParseCallerCharset(std::string_view setting) {
  std::string name(setting);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name.empty() || name == "cp437") return CallerCharset::Cp437;
  if (name == "utf8" || name == "utf-8") return CallerCharset::Utf8;
  if (name == "auto") return CallerCharset::Auto;
  return std::nullopt;
}

void CallerEncoder::Encode(std::string_view bytes, std::string& wire) {
  size_t i = 0;
  while (i < bytes.size()) {
    if (state_ == State::Text) {  // text runs up to the next escape
      size_t escape = bytes.find('\x1b', i);
      AppendText(bytes.substr(i, escape == std::string_view::npos ? escape : escape - i), wire);
      if (escape == std::string_view::npos) return;
      wire += '\x1b';
      state_ = State::Escape;
      i = escape + 1;
      continue;
    }
    char c = bytes[i];
    auto byte = static_cast<uint8_t>(c);
    if (state_ == State::Escape) {
      state_ = State::Text;
      if (c == '[') {
        state_ = State::Csi;
        params_.clear();
        wire += c;
        ++i;
      } else if (byte >= 0x20 && byte < 0x7F) {  // a two-byte sequence (ESC 7, ESC M, ...)
        wire += c;
        ++i;
      }
      continue;  // otherwise not a sequence after all: the byte is text
    }
    if (byte >= 0x20 && byte <= 0x3F) {  // parameters and intermediates
      if (params_.size() < kParamsKept) params_ += c;
      wire += c;
      ++i;
    } else if (byte >= 0x40 && byte <= 0x7E) {
      EndCsi(c, wire);
      ++i;
    } else if (IsTerminalControl(byte) && byte != 27) {  // a terminal runs it mid-sequence
      wire += c;
      ++i;
    } else {
      state_ = State::Text;  // a broken sequence: the byte is text
    }
  }
}

void CallerEncoder::AppendText(std::string_view text, std::string& wire) const {
  if (!utf8_) {
    wire.append(text);
    return;
  }
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (IsTerminalControl(byte) || (byte >= 0x20 && byte < 0x7F)) {
      wire += c;
    } else {
      cp437::AppendUtf8(wire, byte);
    }
  }
}

void CallerEncoder::EndCsi(char final, std::string& wire) {
  wire += final;
  state_ = State::Text;
  // ED 2 (ECMA-48 8.3.39) leaves the cursor where it was on a VT100; the PC's
  // ANSI driver homes it, and the door's screens count on that.
  if (final == 'J' && params_ == "2") wire += "\x1b[H";
}

// Which bytes follow which (RFC 3629, section 4): a lead byte tells the length, and
// its second byte's range rules out overlong forms, surrogates and anything past
// U+10FFFF, so every sequence that completes is a character.
void CallerDecoder::Decode(std::string_view received, std::string& keys) {
  for (char c : received) {
    auto byte = static_cast<uint8_t>(c);
    if (heldSize_ > 0) {
      if (Continues(byte)) {
        held_[heldSize_++] = c;
        if (heldSize_ == length_) Emit(keys);
        continue;
      }
      Release(keys);  // broken off: the byte that broke it starts afresh
    }
    length_ = LeadLength(byte);
    if (length_ > 0) {
      held_[0] = c;
      heldSize_ = 1;
    } else if (byte < 0x80 || keepStrays_) {
      keys += c;
    }
    // With UTF-8, a byte that starts no character (a stray continuation, C0, C1,
    // F5-FF) is not UTF-8: dropped.
  }
}

void CallerDecoder::Release(std::string& keys) {
  if (keepStrays_) keys.append(held_, static_cast<size_t>(heldSize_));
  heldSize_ = 0;
}

bool CallerDecoder::Continues(uint8_t byte) const {
  uint8_t low = 0x80, high = 0xBF;
  if (heldSize_ == 1) {
    switch (static_cast<uint8_t>(held_[0])) {
      case 0xE0: low = 0xA0; break;   // shorter forms are overlong
      case 0xED: high = 0x9F; break;  // D800-DFFF are surrogates
      case 0xF0: low = 0x90; break;
      case 0xF4: high = 0x8F; break;  // past U+10FFFF
      default: break;
    }
  }
  return byte >= low && byte <= high;
}

void CallerDecoder::Emit(std::string& keys) {
  static constexpr uint8_t kLeadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t ch = static_cast<uint8_t>(held_[0]) & kLeadBits[length_];
  for (int i = 1; i < length_; ++i) ch = (ch << 6) | (static_cast<uint8_t>(held_[i]) & 0x3F);
  heldSize_ = 0;
  // Glyphs of control bytes give nothing: typing a heart must not send Ctrl+C.
  if (auto byte = cp437::FromUnicode(ch)) {
    keys += static_cast<char>(*byte);
    return;
  }
  for (const LookAlike& alike : kLookAlikes)
    if (alike.ch == ch) keys += alike.byte;
}

}  // namespace serial
