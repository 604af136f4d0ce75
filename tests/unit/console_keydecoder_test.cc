// Terminal bytes into PC key codes: ordinary keys, the escape sequences of the common
// terminals, UTF-8 text, the lone Esc told apart by a pause, and garbage.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/keydecoder.h"

namespace {
using namespace std::string_literals;

PcKey K(uint8_t code) { return PcKey{false, code}; }
PcKey X(uint8_t scan) { return PcKey{true, scan}; }

std::string Show(const std::vector<PcKey>& keys) {
  std::string s;
  for (const PcKey& k : keys) s += (k.extended ? "0," : "") + std::to_string(k.code) + " ";
  return s;
}

// Everything that the bytes give once the sequence pause has run out.
std::vector<PcKey> Decode(std::string_view bytes) {
  KeyDecoder d;
  std::vector<PcKey> keys;
  d.Feed(bytes, 1000, keys);
  d.Expire(1000 + KeyDecoder::kSequencePauseMs, keys);
  return keys;
}

struct Case {
  std::string bytes;
  std::vector<PcKey> keys;
};

void ExpectTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string shown;
    for (unsigned char ch : c.bytes) shown += ch == 27 ? std::string("ESC") : ch < 32 || ch > 126 ? "\\" + std::to_string(ch) : std::string(1, static_cast<char>(ch));
    EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << "bytes: " << shown;
  }
}

TEST(ConsoleKeyDecoder, OrdinaryKeys) {
  ExpectTable({
      {"a", {K('a')}},
      {"Q~ ", {K('Q'), K('~'), K(' ')}},
      {"\x7f", {K(8)}},  // DEL from the Backspace key is the PC's Backspace
      {"\b", {K(8)}},
      {"\r", {K(13)}},
      {"\t", {K(9)}},
      {"\n", {K(10)}},
      {"\x03", {K(3)}},  // Ctrl+C is a key, not a signal, in raw mode
      {std::string(1, '\0'), {X(3)}},  // Ctrl+@ as the PC gives it, never a bare 0
  });
}

TEST(ConsoleKeyDecoder, CursorAndEditingKeysOfTheCommonTerminals) {
  ExpectTable({
      {"\x1b[A", {X(72)}}, {"\x1b[B", {X(80)}}, {"\x1b[C", {X(77)}}, {"\x1b[D", {X(75)}},
      {"\x1bOA", {X(72)}}, {"\x1bOD", {X(75)}},  // application cursor mode
      {"\x1b[H", {X(71)}}, {"\x1b[F", {X(79)}}, {"\x1bOH", {X(71)}}, {"\x1bOF", {X(79)}},
      {"\x1b[1~", {X(71)}}, {"\x1b[4~", {X(79)}},  // Linux console, screen
      {"\x1b[7~", {X(71)}}, {"\x1b[8~", {X(79)}},  // rxvt
      {"\x1b[2~", {X(82)}}, {"\x1b[3~", {X(83)}}, {"\x1b[5~", {X(73)}}, {"\x1b[6~", {X(81)}},
      {"\x1b[1;5A", {X(72)}}, {"\x1b[3;2~", {X(83)}},  // modifiers are ignored
      {"\x1b[a", {X(72)}}, {"\x1bOd", {X(75)}}, {"\x1b[5^", {X(73)}}, {"\x1b[3$", {X(83)}},  // rxvt modified
      {"\x1b[Z", {X(15)}},  // Shift+Tab
  });
}

TEST(ConsoleKeyDecoder, FunctionKeys) {
  std::vector<Case> cases = {
      {"\x1bOP", {X(59)}}, {"\x1bOQ", {X(60)}}, {"\x1bOR", {X(61)}}, {"\x1bOS", {X(62)}},  // xterm
      {"\x1b[[A", {X(59)}}, {"\x1b[[E", {X(63)}},                                          // Linux console
      {"\x1b[11~", {X(59)}}, {"\x1b[14~", {X(62)}},                                        // rxvt, vt220
      {"\x1b[1;2P", {X(59)}}, {"\x1bO5S", {X(62)}},                                        // with modifiers
      {"\x1b[23~", {X(133)}}, {"\x1b[24~", {X(134)}},                                      // F11, F12
  };
  const char* vt220[] = {"15", "17", "18", "19", "20", "21"};  // F5 .. F10
  for (int i = 0; i < 6; ++i) cases.push_back({std::string("\x1b[") + vt220[i] + "~", {X(static_cast<uint8_t>(63 + i))}});
  ExpectTable(cases);
}

TEST(ConsoleKeyDecoder, AltKeysGiveThePcScanCodes) {
  const char* letters = "abcdefghijklmnopqrstuvwxyz";
  const uint8_t scans[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  std::vector<Case> cases;
  for (int i = 0; i < 26; ++i) {
    cases.push_back({std::string("\x1b") + letters[i], {X(scans[i])}});
    cases.push_back({std::string("\x1b") + static_cast<char>(letters[i] - 32), {X(scans[i])}});
  }
  cases.push_back({"\x1b-", {X(130)}});
  cases.push_back({"\x1b=", {X(131)}});
  cases.push_back({"\x1b" "1", {X(120)}});
  cases.push_back({"\x1b" "0", {X(129)}});
  ExpectTable(cases);
}

TEST(ConsoleKeyDecoder, EscAloneAndEscBeforeOtherKeys) {
  ExpectTable({
      {"\x1b", {K(27)}},
      {"\x1b\x1b", {K(27), K(27)}},
      {"\x1b\x1b[A", {K(27), X(72)}},
      {"\x1b\r", {K(27), K(13)}},  // no Alt form: Esc, then the key
      {"\x1b,", {K(27), K(',')}},
      {"\x1bO", {X(24)}},          // nothing followed: Alt+O
      {"\x1b[", {K(27), K('[')}},  // nothing followed: Esc and "["
  });
}

TEST(ConsoleKeyDecoder, UnknownAndBrokenSequencesAreDroppedWhole) {
  ExpectTable({
      {"\x1b[99~x", {K('x')}},
      {"\x1b[?1;2cx", {K('x')}},  // a device attributes report
      {"\x1b[<0;3;4Mx", {K('x')}},
      {"\x1b[Gx", {K('x')}},
      {"\x1bO~x", {K('x')}},
      {"\x1b[1;5\x1b[B", {X(80)}},  // a new ESC abandons the unfinished sequence
      {"\x1b[12\rx", {K(13), K('x')}},
      {"\x1b[" + std::string(5000, '1') + "~x", {K('x')}},  // overlong parameters
      {"\x1b[" + std::string(5000, ';'), {}},
  });
}

// Numbers far beyond any key's: dropped like any unknown key, without the arithmetic
// overflowing (the sanitizer build stops on that).
TEST(ConsoleKeyDecoder, HugeNumericParametersNameNoKey) {
  ExpectTable({
      {"\x1b[99999999999~x", {K('x')}},
      {"\x1b[9999999999999999~x", {K('x')}},  // as many digits as are kept
      {"\x1b[2147483648~x", {K('x')}},
      {"\x1b[4294967299~x", {K('x')}},       // 3 after a 32-bit wrap would be Del
      {"\x1b[00000000000000003~x", {K('x')}}, // overlong: dropped whole
      {"\x1b[0000000000000003~x", {X(83), K('x')}},  // leading zeros within the kept digits
      {"\x1b[99999999999;5~x", {K('x')}},
  });
}

TEST(ConsoleKeyDecoder, Utf8TextBecomesCodePage437) {
  ExpectTable({
      {"\xc3\xa9", {K(130)}},                   // é
      {"\xc3\x9c\xc3\xb1", {K(154), K(164)}},  // Ü ñ
      {"\xe2\x96\x91", {K(176)}},               // ░
      {"\xc2\xa3", {K(156)}},                   // £
      {"\xce\xb2", {K(225)}},                   // Greek beta for the sharp s
      {"\xe2\x82\xac" "a", {K('a')}},           // € is not in the code page: dropped
      {"\xe2\x99\xa5" "a", {K('a')}},           // ♥ only draws byte 3: typing it must not give Ctrl+C
      {"\xf0\x9f\x98\x80" "a", {K('a')}},      // an emoji: dropped
      {"\xc3" "a", {K('a')}},                    // broken off: the next byte still counts
      {"\xc0\xa9" "a", {K('a')}},               // overlong form
      {"\xed\xa0\x80" "a", {K('a')}},           // a surrogate
      {"\xa9\xff" "a", {K('a')}},               // stray continuation and invalid bytes
      {"\xc3", {}},
  });
}

TEST(ConsoleKeyDecoder, SequenceSplitAcrossReadsStillDecodes) {
  const std::string seq = "\x1b[15~\xc3\xa9\x1bOA";
  for (size_t cut = 1; cut < seq.size(); ++cut) {
    KeyDecoder d;
    std::vector<PcKey> keys;
    d.Feed(seq.substr(0, cut), 1000, keys);
    d.Feed(seq.substr(cut), 1005, keys);
    EXPECT_EQ(Show(keys), Show({X(63), K(130), X(72)})) << "cut " << cut;
    EXPECT_EQ(d.PendingTimeoutMs(1005), -1);
  }
}

TEST(ConsoleKeyDecoder, LoneEscWaitsForThePauseOnly) {
  KeyDecoder d;
  std::vector<PcKey> keys;
  EXPECT_EQ(d.PendingTimeoutMs(1000), -1);
  d.Feed("\x1b", 1000, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(d.PendingTimeoutMs(1010), KeyDecoder::kSequencePauseMs - 10);
  d.Expire(1000 + KeyDecoder::kSequencePauseMs - 1, keys);
  EXPECT_TRUE(keys.empty()) << "too early to tell";
  EXPECT_EQ(d.PendingTimeoutMs(2000), 0) << "overdue: settle at once";
  d.Expire(1000 + KeyDecoder::kSequencePauseMs, keys);
  EXPECT_EQ(Show(keys), Show({K(27)}));
  EXPECT_EQ(d.PendingTimeoutMs(2000), -1);
}

TEST(ConsoleKeyDecoder, EscThenAKeyAfterThePauseAreTwoKeys) {
  KeyDecoder d;
  std::vector<PcKey> keys;
  d.Feed("\x1b", 1000, keys);
  d.Feed("[A", 1000 + KeyDecoder::kSequencePauseMs + 5, keys);  // read later: typed by a person
  EXPECT_EQ(Show(keys), Show({K(27), K('['), K('A')}));
  keys.clear();
  d.Feed("\x1b", 3000, keys);
  d.Feed("h", 3000 + KeyDecoder::kSequencePauseMs - 5, keys);  // in time: Alt+H
  EXPECT_EQ(Show(keys), Show({X(35)}));
}

TEST(ConsoleKeyDecoder, RandomBytesNeverCrashAndTheDecoderRecovers) {
  std::mt19937 rng(437);
  const std::string alphabet = "\x1b[O;~0123456789ABCDPQRSHF\x7f\xc3\xa9\xe2\x96\x91\xf0\xff\x00 a$^@?<M"s;
  KeyDecoder d;
  std::vector<PcKey> keys;
  int64_t now = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string chunk;
    int len = static_cast<int>(rng() % 64);
    for (int i = 0; i < len; ++i) {
      chunk += rng() % 4 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    }
    now += rng() % 80;
    d.Feed(chunk, now, keys);
    d.Expire(now, keys);
    int left = d.PendingTimeoutMs(now);
    EXPECT_LE(left, KeyDecoder::kSequencePauseMs);
    keys.clear();
  }
  // Whatever came before, once the pause has passed a plain key reads as itself.
  d.Expire(now + KeyDecoder::kSequencePauseMs, keys);
  keys.clear();
  d.Feed("z\x1b[B", now + 1000, keys);
  EXPECT_EQ(Show(keys), Show({K('z'), X(80)}));
}

}  // namespace
