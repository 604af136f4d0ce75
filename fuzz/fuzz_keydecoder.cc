// Bytes from the sysop's terminal through the key decoder, in pieces read at
// times the input chooses (so the lone-Esc pause is crossed too).
#include <cstdlib>

#include "console/keydecoder.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  int64_t now = 1000;
  size_t at = 0;
  while (at < size) {
    // A control byte: how many bytes the next read brings and how long after the last.
    uint8_t control = data[at++];
    size_t length = std::min<size_t>(1 + control % 32, size - at);
    now += (control >> 5) * 15;
    decoder.Feed(fuzz::Bytes(data + at, length), now, keys);
    at += length;
    int left = decoder.PendingTimeoutMs(now);
    if (left > KeyDecoder::kSequencePauseMs) std::abort();
  }
  decoder.Expire(now + KeyDecoder::kSequencePauseMs, keys);
  if (decoder.PendingTimeoutMs(now + KeyDecoder::kSequencePauseMs) != -1) std::abort();
  return 0;
}
