// A caller's socket bytes through the telnet codec and the CR/NUL filter, fed in the
// pieces the first byte chooses; the answers to negotiation and every data byte sent
// back are encoded as well.
#include "door/serial/cr_filter.h"
#include "door/serial/telnet_codec.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t piece = 1 + data[0] % 16;
  std::string_view rest = fuzz::Bytes(data + 1, size - 1);
  serial::TelnetCodec codec;
  serial::CrFilter filter(true);
  std::string wire, decoded, filtered;
  codec.Start(wire);
  while (!rest.empty()) {
    std::string_view chunk = rest.substr(0, piece);
    rest.remove_prefix(chunk.size());
    decoded.clear();
    codec.Decode(chunk, decoded, wire);
    filter.Apply(decoded, filtered);
    codec.Encode(decoded, wire);
  }
  serial::CrFilter plain(false);
  std::string raw;
  plain.Apply(fuzz::Bytes(data, size), raw);
  return 0;
}
