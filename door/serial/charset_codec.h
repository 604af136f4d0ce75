#pragma once
// The caller's character set on the wire. The door thinks in code page 437, as the
// PC it was written for did; a caller on a modern terminal (xterm, PuTTY, a phone)
// reads and types UTF-8 instead. The codec sits between the door's bytes and the
// wire (above the telnet layer) and translates both ways:
//
// To the caller, every character byte becomes the UTF-8 form of the glyph the PC
// font draws for it (box drawing, accents, the glyphs of bytes 1-31 and 127), exactly
// as the sysop's own screen shows it. The control bytes a terminal acts on (NUL, BEL,
// BS, TAB, LF, FF, CR, ESC) and every byte of an escape sequence pass unchanged. A
// PC's "clear screen" (ESC [ 2 J) also homes the cursor, a VT100's does not: each is
// followed by ESC [ H.
//
// From the caller, UTF-8 characters become their code page 437 bytes. A sequence may
// arrive split across reads. A character with no byte of its own is mapped to a
// plain look-alike where there is an obvious one (curly quotes, dashes, the ellipsis)
// and dropped otherwise, as are malformed bytes: a key must never turn into a
// control byte the caller did not type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace serial {

enum class CallerCharset { Cp437, Utf8, Auto };

// The setting of BROGH_CHARSET: "cp437", "utf8" (or "utf-8"), "auto", in any case.
// Unset or empty is cp437; anything else is nullopt.
std::optional<CallerCharset> ParseCallerCharset(std::string_view setting);

class Utf8Encoder {
 public:
  // Appends the wire form of the door's bytes.
  void Encode(std::string_view bytes, std::string& wire);

 private:
  enum class State { Text, Escape, Csi };
  void EndCsi(char final, std::string& wire);

  State state_ = State::Text;
  std::string params_;  // of the CSI sequence being passed, kept short
};

class Utf8Decoder {
 public:
  // Appends the code page 437 keys of the bytes received.
  void Decode(std::string_view received, std::string& keys);

 private:
  void Emit(char32_t ch, std::string& keys);

  char32_t partial_ = 0;  // bits of the character being assembled
  int missing_ = 0;       // continuation bytes still to come
  char32_t minimum_ = 0;  // the smallest character its length may encode
};

}  // namespace serial
