#pragma once
// The caller's character set on the wire. The door thinks in code page 437, as the
// PC it was written for did; a caller on a modern terminal (xterm, PuTTY, a phone)
// reads and types UTF-8 instead, or sits behind a BBS that translates the door's
// output to UTF-8 and passes the caller's UTF-8 keys on untranslated. The codec sits
// between the door's bytes and the wire (above the telnet layer), both ways, in
// either character set:
//
// To the caller, with UTF-8 every character byte becomes the UTF-8 form of the glyph
// the PC font draws for it (box drawing, accents, the glyphs of bytes 1-31 and 127),
// exactly as the sysop's own screen shows it; with code page 437 the bytes stay as
// they are. The control bytes a terminal acts on (NUL, BEL, BS, TAB, LF, FF, CR, ESC)
// and every byte of an escape sequence pass unchanged. In both, a PC's "clear screen"
// (ESC [ 2 J) also homes the cursor and a VT100's, an xterm's or a phone's does not:
// each one is followed by ESC [ H, which changes nothing on an ANSI-BBS terminal.
// Every byte the door sends passes here, so every clear on the wire gets its home
// exactly once.
//
// From the caller, well-formed UTF-8 characters become their code page 437 bytes, in
// either character set (a BBS may translate the door's output only). A sequence may
// arrive split across reads. A character with no byte of its own is mapped to a plain
// look-alike where there is an obvious one (curly quotes, dashes, the ellipsis) and
// dropped otherwise: a key must never turn into a control byte the caller did not
// type. Bytes that are no UTF-8 differ by character set: with UTF-8 they are dropped;
// with code page 437 they are the caller's own code page 437 keys and pass unchanged,
// as do the bytes of a sequence that breaks off.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace serial {

enum class CallerCharset { Cp437, Utf8, Auto };

// The setting of BROGH_CHARSET: "cp437", "utf8" (or "utf-8"), "auto", in any case.
// Unset or empty is cp437; anything else is nullopt.
std::optional<CallerCharset> ParseCallerCharset(std::string_view setting);

// The door's bytes on their way to the caller.
class CallerEncoder {
 public:
  // Code page 437 or UTF-8 on the wire.
  explicit CallerEncoder(CallerCharset wire) : utf8_(wire == CallerCharset::Utf8) {}

  // Appends the wire form of the door's bytes.
  void Encode(std::string_view bytes, std::string& wire);

 private:
  enum class State { Text, Escape, Csi };
  void AppendText(std::string_view text, std::string& wire) const;
  void EndCsi(char final, std::string& wire);

  bool utf8_;
  State state_ = State::Text;
  std::string params_;  // of the CSI sequence being passed, kept short
};

// The caller's bytes on their way to the door.
class CallerDecoder {
 public:
  // Code page 437 or UTF-8 on the wire.
  explicit CallerDecoder(CallerCharset wire) : keepStrays_(wire != CallerCharset::Utf8) {}

  // Appends the code page 437 keys of the bytes received. The start of a UTF-8
  // character whose rest has not come yet is held.
  void Decode(std::string_view received, std::string& keys);

  // Bytes are held that are keys as they are unless the next bytes complete a UTF-8
  // character (code page 437 only: with UTF-8 an unfinished character is never keys).
  bool HoldsKeys() const { return keepStrays_ && heldSize_ > 0; }
  // No more is coming: what is held becomes keys as it is (code page 437), or is
  // dropped (UTF-8).
  void Release(std::string& keys);

 private:
  bool Continues(uint8_t byte) const;
  void Emit(std::string& keys);

  bool keepStrays_;
  char held_[4] = {};  // the character being assembled, as received
  int heldSize_ = 0;
  int length_ = 0;  // its length in bytes, from the lead byte
};

}  // namespace serial
