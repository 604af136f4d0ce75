#pragma once
// Screen pictures are kept in the source as UTF-8, so that they read as they look on
// screen; Cp437 turns such a literal into the code page 437 bytes the door sends, at
// compile time. A character without a glyph in the picture set is a compile error.
// Pieces join with +, and Blanks(n) stands for a run of spaces.

#include <array>
#include <cstddef>
#include <string_view>

// A pipe-coded text of at most 255 bytes held by value, so rows can live in constexpr tables.
struct Cp437Text {
  std::array<char, 255> bytes{};
  size_t size = 0;

  constexpr std::string_view View() const { return {bytes.data(), size}; }

  constexpr Cp437Text operator+(const Cp437Text& tail) const {
    if (size + tail.size > bytes.size()) throw "text longer than 255 characters";
    Cp437Text joined = *this;
    for (size_t i = 0; i < tail.size; ++i) joined.bytes[joined.size++] = tail.bytes[i];
    return joined;
  }
};

namespace cp437 {

// The code page 437 byte of a character used in the pictures.
consteval char Byte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  switch (c) {
    case U'░': return static_cast<char>(176);
    case U'▒': return static_cast<char>(177);
    case U'▓': return static_cast<char>(178);
    case U'│': return static_cast<char>(179);
    case U'─': return static_cast<char>(196);
    case U'█': return static_cast<char>(219);
    case U'▄': return static_cast<char>(220);
    case U'▌': return static_cast<char>(221);
    case U'▐': return static_cast<char>(222);
    case U'▀': return static_cast<char>(223);
    case U'■': return static_cast<char>(254);
  }
  throw "character outside the picture set";
}

}  // namespace cp437

template <size_t N>
consteval Cp437Text Cp437(const char8_t (&utf8)[N]) {
  Cp437Text text;
  for (size_t i = 0; i + 1 < N;) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (text.size == text.bytes.size()) throw "text longer than 255 characters";
    text.bytes[text.size++] = cp437::Byte(c);
    i += 1 + extra;
  }
  return text;
}

consteval Cp437Text Blanks(size_t n) {
  Cp437Text text;
  if (n > text.bytes.size()) throw "text longer than 255 characters";
  for (; text.size < n; ++text.size) text.bytes[text.size] = ' ';
  return text;
}

// The views of a table of texts; the table must outlive them (a constexpr table does).
template <size_t N>
constexpr std::array<std::string_view, N> Views(const std::array<Cp437Text, N>& rows) {
  std::array<std::string_view, N> views{};
  for (size_t i = 0; i < N; ++i) views[i] = rows[i].View();
  return views;
}
