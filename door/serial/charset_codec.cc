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

void Utf8Encoder::Encode(std::string_view bytes, std::string& wire) {
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    switch (state_) {
      case State::Escape:
        if (c == '[') {
          state_ = State::Csi;
          params_.clear();
          wire += c;
          continue;
        }
        state_ = State::Text;
        if (byte >= 0x20 && byte < 0x7F) {  // a two-byte sequence (ESC 7, ESC M, ...)
          wire += c;
          continue;
        }
        break;  // not a sequence after all: the byte is text
      case State::Csi:
        if (byte >= 0x20 && byte <= 0x3F) {  // parameters and intermediates
          if (params_.size() < kParamsKept) params_ += c;
          wire += c;
          continue;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
          EndCsi(c, wire);
          continue;
        }
        if (IsTerminalControl(byte) && byte != 27) {  // a terminal runs it mid-sequence
          wire += c;
          continue;
        }
        state_ = State::Text;  // a broken sequence: the byte is text
        break;
      case State::Text:
        break;
    }
    if (byte == 27) {
      state_ = State::Escape;
      wire += c;
    } else if (IsTerminalControl(byte) || (byte >= 0x20 && byte < 0x7F)) {
      wire += c;
    } else {
      cp437::AppendUtf8(wire, byte);
    }
  }
}

void Utf8Encoder::EndCsi(char final, std::string& wire) {
  wire += final;
  state_ = State::Text;
  // ED 2 (ECMA-48 8.3.39) leaves the cursor where it was on a VT100; the PC's
  // ANSI driver homes it, and the door's screens count on that.
  if (final == 'J' && params_ == "2") wire += "\x1b[H";
}

void Utf8Decoder::Decode(std::string_view received, std::string& keys) {
  for (char c : received) {
    auto byte = static_cast<uint8_t>(c);
    if (missing_ > 0 && (byte & 0xC0) == 0x80) {
      partial_ = (partial_ << 6) | (byte & 0x3F);
      if (--missing_ == 0) Emit(partial_, keys);
      continue;
    }
    missing_ = 0;  // whatever was being assembled is broken: drop it
    if (byte < 0x80) {
      keys += c;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      partial_ = byte & 0x1F, missing_ = 1, minimum_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      partial_ = byte & 0x0F, missing_ = 2, minimum_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      partial_ = byte & 0x07, missing_ = 3, minimum_ = 0x10000;
    }
    // Anything else (a stray continuation, C0, C1, F5-FF) is not UTF-8: dropped.
  }
}

void Utf8Decoder::Emit(char32_t ch, std::string& keys) {
  bool malformed = ch < minimum_ || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF);
  if (malformed) return;
  // Glyphs of control bytes give nothing: typing a heart must not send Ctrl+C.
  if (auto byte = cp437::FromUnicode(ch)) {
    keys += static_cast<char>(*byte);
    return;
  }
  for (const LookAlike& alike : kLookAlikes)
    if (alike.ch == ch) keys += alike.byte;
}

}  // namespace serial
