// bench_charset: what the UTF-8 translation of the caller's link costs. Encodes a
// screenful of the door's code page 437 output (box lines, shades, colour sequences)
// and decodes a caller's UTF-8 typing, many times over, and prints the throughput
// beside a plain copy of the same bytes and the code page 437 pass (which only adds
// the cursor home after a clear). Prints figures; never fails.
#include <chrono>
#include <cstdio>
#include <string>

#include "door/serial/charset_codec.h"

namespace {
using Clock = std::chrono::steady_clock;

// One busy screen as the door sends it: colours, a frame, shades and text.
std::string DoorScreen() {
  std::string screen = "\x1b[2J";
  for (int row = 1; row <= 24; ++row) {
    screen += "\x1b[" + std::to_string(row) + ";1H\x1b[1;3" + std::to_string(row % 8) + "m";
    screen += "\xBA\xB0\xB1\xB2 Player " + std::to_string(row) + " caf\x82 ";
    screen.append(50, '\xCD');
    screen += "\xBA";
  }
  return screen;
}

template <typename Step>
double MegabytesPerSecond(size_t bytes, int rounds, Step step) {
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) step();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(bytes) * rounds / seconds / 1e6;
}
}  // namespace

int main() {
  constexpr int kRounds = 20000;
  const std::string screen = DoorScreen();
  std::string out;
  out.reserve(screen.size() * 3);

  double copy = MegabytesPerSecond(screen.size(), kRounds, [&] {
    out.clear();
    out.append(screen);
  });
  serial::CallerEncoder encoder(serial::CallerCharset::Utf8);
  double encode = MegabytesPerSecond(screen.size(), kRounds, [&] {
    out.clear();
    encoder.Encode(screen, out);
  });
  // Code page 437 on the wire: the bytes pass, each clear gets its cursor home.
  serial::CallerEncoder passer(serial::CallerCharset::Cp437);
  double pass = MegabytesPerSecond(screen.size(), kRounds, [&] {
    out.clear();
    passer.Encode(screen, out);
  });
  std::string typed;
  encoder.Encode(screen, typed);  // the caller types what the screen showed
  serial::CallerDecoder decoder(serial::CallerCharset::Utf8);
  double decode = MegabytesPerSecond(typed.size(), kRounds, [&] {
    out.clear();
    decoder.Decode(typed, out);
  });

  std::printf("screen of %zu bytes (%zu as UTF-8)\n", screen.size(), typed.size());
  std::printf("plain copy      %8.1f MB/s\n", copy);
  std::printf("encode to UTF-8 %8.1f MB/s  (%.1f screens/ms)\n", encode,
              encode * 1e3 / static_cast<double>(screen.size()));
  std::printf("pass as CP437   %8.1f MB/s\n", pass);
  std::printf("decode UTF-8    %8.1f MB/s\n", decode);
  return 0;
}
