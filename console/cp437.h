#pragma once
// Code page 437, the PC's character set, against Unicode: how each screen byte looks
// on a UTF-8 terminal (control bytes included: the VGA font has a glyph for every
// byte, 1 is a smiling face, 3 a heart), and which byte a typed character stands for.

#include <cstdint>
#include <optional>
#include <string>

namespace cp437 {

// The Unicode character drawn for a screen byte (0 is drawn as a blank).
char32_t ToUnicode(uint8_t byte);

// Appends the UTF-8 form of the glyph of a screen byte.
void AppendUtf8(std::string& out, uint8_t byte);

// The byte a typed printable character stands for: ASCII 32-126 and the characters
// of bytes 128-255. Characters that only exist as glyphs of control bytes (typing a
// heart must not send Ctrl+C) and characters missing from the code page give nothing.
std::optional<uint8_t> FromUnicode(char32_t ch);

}  // namespace cp437
