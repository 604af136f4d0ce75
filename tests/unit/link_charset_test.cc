// The caller's character set: code page 437 to UTF-8 on the way out, UTF-8 keys back
// to code page 437 (also while the door sends code page 437, beside the caller's own
// code page 437 keys), the cursor home after every clear screen, the probe that tells
// a UTF-8 terminal from another, and the link carrying all of it over a real socket
// (with and without telnet).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "door/serial/charset_codec.h"
#include "door/serial/charset_probe.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {
using namespace std::string_literals;
using serial::CallerCharset;
using serial::CallerDecoder;
using serial::CallerEncoder;
using serial::CharsetProbe;

std::string Encode(const std::vector<std::string>& pieces,
                   CallerCharset wire = CallerCharset::Utf8) {
  CallerEncoder encoder(wire);
  std::string out;
  for (const std::string& piece : pieces) encoder.Encode(piece, out);
  return out;
}

std::string Decode(const std::vector<std::string>& pieces) {
  CallerDecoder decoder(CallerCharset::Utf8);
  std::string keys;
  for (const std::string& piece : pieces) decoder.Decode(piece, keys);
  return keys;
}

struct Case {
  const char* what;
  std::vector<std::string> in;
  std::string out;
};

TEST(CallerEncoder, Utf8TranslatesCharactersAndPassesControlsAndSequences) {
  const std::vector<Case> cases = {
      {"plain text", {"Hangman 1.3"}, "Hangman 1.3"},
      {"box drawing and accents", {"\xC4\xDB caf\x82"}, "─█ café"},
      {"glyphs of control bytes", {"\x03\x10\x7f"}, "♥►⌂"},
      {"controls a terminal acts on", {"\r\n\b\a\t\f"s + '\0'}, "\r\n\b\a\t\f"s + '\0'},
      {"colour sequence", {"\x1b[1;33mA"}, "\x1b[1;33mA"},
      {"clear screen also homes", {"\x1b[2J"}, "\x1b[2J\x1b[H"},
      {"clear split across sends", {"\x1b", "[", "2", "J\xC4"}, "\x1b[2J\x1b[H─"},
      {"other erases do not home", {"\x1b[J\x1b[0J\x1b[12J"}, "\x1b[J\x1b[0J\x1b[12J"},
      {"two-byte sequence", {"\x1b" "7\xC4"}, "\x1b" "7─"},
      {"escape twice", {"\x1b\x1b[2J"}, "\x1b\x1b[2J\x1b[H"},
      {"broken sequence ends at a character", {"\x1b[1\xC4"}, "\x1b[1─"},
      {"cursor position unchanged", {"\x1b[10;20H\xB0"}, "\x1b[10;20H░"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.in), c.out) << c.what;
}

TEST(CallerDecoder, Utf8TurnsUtf8KeysIntoCodePage437) {
  const std::vector<Case> cases = {
      {"ascii and an arrow key", {"ab\x1b[A\r"}, "ab\x1b[A\r"},
      {"e acute", {"é"}, "\x82"},
      {"split byte by byte", {"\xC3", "\xA9", "\xE2", "\x94", "\x80"}, "\x82\xC4"},
      {"four-byte character split", {"x\xF0\x9F", "\x98\x80y"}, "xy"},
      {"sharp s and its Greek look-alike", {"ßβ"}, "\xE1\xE1"},
      {"no-break space", {"\xC2\xA0"}, "\xFF"},
      {"curly quotes and dashes", {"‘’“”–—…"}, "''\"\"--."},
      {"glyph of a control byte gives nothing", {"♥☺"}, ""},
      {"character outside the code page", {"ĀŁ€"}, ""},
      {"stray continuation byte", {"a\x80" "b"}, "ab"},
      {"overlong slash", {"\xC0\xAF\xE0\x80\xAF"}, ""},
      {"surrogate", {"\xED\xA0\x80"}, ""},
      {"beyond Unicode", {"\xF4\x90\x80\x80\xF5\x80"}, ""},
      {"sequence cut by a plain key", {"\xC3Q\xE2\x94" "Z"}, "QZ"},
      {"latin-1 byte from an 8-bit terminal", {"caf\xE9!"}, "caf!"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.what;
}

// With code page 437 on the wire the bytes stay as they are; a clear screen homes
// all the same, once, wherever the sequence is cut.
TEST(CallerEncoder, CodePage437PassesBytesAndHomesAfterAClear) {
  const std::vector<Case> cases = {
      {"text and glyphs unchanged", {"\xC4\xDB caf\x82\x03\x7f\xFF"}, "\xC4\xDB caf\x82\x03\x7f\xFF"},
      {"clear screen also homes", {"\x1b[2J"}, "\x1b[2J\x1b[H"},
      {"clear split across sends", {"\x1b", "[2", "J\xC4"}, "\x1b[2J\x1b[H\xC4"},
      {"clear amid colours", {"\x1b[0;37m\x1b[2J\x1b[1;1H"}, "\x1b[0;37m\x1b[2J\x1b[H\x1b[1;1H"},
      {"two clears, two homes", {"\x1b[2J\x1b[2J"}, "\x1b[2J\x1b[H\x1b[2J\x1b[H"},
      {"other erases do not home", {"\x1b[J\x1b[0J\x1b[12J\x1b[2K"}, "\x1b[J\x1b[0J\x1b[12J\x1b[2K"},
      {"a clear's bytes as text", {"[2J \x1b" "7[2J"}, "[2J \x1b" "7[2J"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.in, CallerCharset::Cp437), c.out) << c.what;
}

// While the door sends code page 437 the caller may still type UTF-8 (the BBS
// translates the output only): whole UTF-8 characters are decoded, every other byte
// is a code page 437 caller's key and stays. `held` is what waits for a next byte.
TEST(CallerDecoder, CodePage437DecodesWholeUtf8CharactersAndKeepsEveryOtherByte) {
  struct HeldCase {
    const char* what;
    std::vector<std::string> in;
    std::string out;
    std::string held;
  };
  const std::vector<HeldCase> cases = {
      {"ascii and an arrow key", {"ab\x1b[A\r"}, "ab\x1b[A\r", ""},
      {"two-byte character", {"Caf\xC3\xA9"}, "Caf\x82", ""},
      {"three-byte characters", {"\xE2\x94\x80\xE2\x96\x93"}, "\xC4\xB2", ""},
      {"split across reads", {"\xC3", "\xA9", "\xE2", "\x94", "\x80"}, "\x82\xC4", ""},
      {"lone high bytes of a code page 437 caller", {"caf\x82 \x80\xA5\xB0\xBF\xC0\xC1\xF5\xFF"},
       "caf\x82 \x80\xA5\xB0\xBF\xC0\xC1\xF5\xFF", ""},
      {"lead then a plain key", {"\xC3Q"}, "\xC3Q", ""},
      {"lead then a lone high byte", {"\xC3\xC0"}, "\xC3\xC0", ""},
      {"lead then a whole character", {"\xC3\xC3\xA9"}, "\xC3\x82", ""},
      {"three-byte lead cut by a key", {"\xE2\x94" "Z"}, "\xE2\x94Z", ""},
      {"overlong and surrogate forms are no character", {"\xE0\x80\xED\xA0\x80\xF4\x90"},
       "\xE0\x80\xED\xA0\x80\xF4\x90", ""},
      {"a lead waits for the next byte", {"ab\xC3"}, "ab", "\xC3"},
      {"half a three-byte character waits", {"\xE2", "\x94"}, "", "\xE2\x94"},
      {"character outside the code page", {"\xE2\x82\xAC!"}, "!", ""},
      {"curly quotes become plain ones", {"\xE2\x80\x9CHi\xE2\x80\x9D"}, "\"Hi\"", ""},
      {"glyph of a control byte gives nothing", {"\xE2\x99\xA5x"}, "x", ""},
  };
  for (const HeldCase& c : cases) {
    CallerDecoder decoder(CallerCharset::Cp437);
    std::string keys;
    for (const std::string& piece : c.in) decoder.Decode(piece, keys);
    EXPECT_EQ(keys, c.out) << c.what;
    EXPECT_EQ(decoder.HoldsKeys(), !c.held.empty()) << c.what;
    std::string released;
    decoder.Release(released);
    EXPECT_EQ(released, c.held) << c.what;
  }
}

// With UTF-8 an unfinished character is never keys: nothing is held for the link to
// wait on, and giving up on it drops it.
TEST(CallerDecoder, Utf8NeverReleasesAnUnfinishedCharacterAsKeys) {
  CallerDecoder decoder(CallerCharset::Utf8);
  std::string keys;
  decoder.Decode("a\xC3", keys);
  EXPECT_FALSE(decoder.HoldsKeys());
  decoder.Release(keys);
  decoder.Decode("\xA9" "b", keys);  // the rest after the release is a stray byte
  EXPECT_EQ(keys, "ab");
}

// Every character the door can show comes back as the same byte when the caller
// types it: what a caller copies from the screen into a hint is what is stored.
TEST(Utf8Codec, EveryPrintableByteRoundTrips) {
  for (int byte = 32; byte < 256; ++byte) {
    if (byte == 127) continue;  // the glyph of DEL stands for a control byte
    std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Decode({Encode({one})}), one) << byte;
  }
}

TEST(CallerCharsetSetting, Parses) {
  EXPECT_EQ(serial::ParseCallerCharset(""), CallerCharset::Cp437);
  EXPECT_EQ(serial::ParseCallerCharset("CP437"), CallerCharset::Cp437);
  EXPECT_EQ(serial::ParseCallerCharset("utf8"), CallerCharset::Utf8);
  EXPECT_EQ(serial::ParseCallerCharset("UTF-8"), CallerCharset::Utf8);
  EXPECT_EQ(serial::ParseCallerCharset("Auto"), CallerCharset::Auto);
  EXPECT_EQ(serial::ParseCallerCharset("latin1"), std::nullopt);
}

struct ProbeCase {
  const char* what;
  std::vector<std::string> received;
  bool answered;
  CallerCharset charset;
  std::string keys;
};

TEST(CharsetProbe, ReadsTheCursorReport) {
  const std::vector<ProbeCase> cases = {
      {"UTF-8 terminal", {"\x1b[1;2R"}, true, CallerCharset::Utf8, ""},
      {"8-bit terminal", {"\x1b[24;3R"}, true, CallerCharset::Cp437, ""},
      {"report split", {"\x1b", "[1", ";", "2R"}, true, CallerCharset::Utf8, ""},
      {"keys around the report", {"ab\x1b[1;2Rcd"}, true, CallerCharset::Utf8, "abcd"},
      {"arrow key before the report", {"\x1b[A\x1b[1;3R"}, true, CallerCharset::Cp437, "\x1b[A"},
      {"Esc key then the report", {"\x1b\x1b[1;2R"}, true, CallerCharset::Utf8, "\x1b"},
      {"no answer", {"xy"}, false, CallerCharset::Cp437, "xy"},
      {"half a report, then nothing", {"\x1b[1;"}, false, CallerCharset::Cp437, "\x1b[1;"},
      {"absurd numbers are keys", {"\x1b[1;99999999999999R"}, false, CallerCharset::Cp437,
       "\x1b[1;99999999999999R"},
  };
  for (const ProbeCase& c : cases) {
    CharsetProbe probe;
    for (const std::string& piece : c.received) probe.Feed(piece);
    probe.GiveUp();
    EXPECT_EQ(probe.Answered(), c.answered) << c.what;
    EXPECT_EQ(probe.Result(), c.charset) << c.what;
    EXPECT_EQ(probe.TakeKeys(), c.keys) << c.what;
  }
}

TEST(CharsetProbe, ALateReportInOneReadIsNotTakenForKeys) {
  CharsetProbe probe;
  probe.GiveUp();
  probe.Feed("\x1b[1;2R");
  EXPECT_EQ(probe.TakeKeys(), "");
  EXPECT_EQ(probe.Result(), CallerCharset::Cp437);  // too late to change anything
  EXPECT_FALSE(probe.Listening());
  probe.Feed("\x1b[1;2R");  // a second one is the caller's (F3 on some terminals)
  EXPECT_EQ(probe.TakeKeys(), "\x1b[1;2R");
}

TEST(CharsetProbe, AfterGivingUpAPartialReportIsReleasedAtOnce) {
  CharsetProbe probe;
  probe.GiveUp();
  probe.Feed("\x1b");  // a lone Esc key must not wait for a report that is not coming
  EXPECT_EQ(probe.TakeKeys(), "\x1b");
}

// The link with each setting, over a socket pair (raw, and telnet).
class LinkCharsetTest : public DoorTest {
 protected:
  void Open(std::optional<CallerCharset> charset, bool telnet = false,
            std::string_view waiting = {}, int keyHoldMs = serial::kDefaultKeyHoldMs) {
    pair_ = MakeSocketPair();
    if (!waiting.empty()) WriteAll(pair_.caller, waiting);
    serial::LinkSettings settings;
    settings.channel.name = FdName(pair_.door, !telnet);
    settings.stallMs = 2000;
    settings.charset = charset;
    settings.keyHoldMs = keyHoldMs;
    auto owned = std::make_unique<serial::BufferedLink>(settings);
    link_ = owned.get();
    SetSerialLink(std::move(owned));
    ASSERT_TRUE(SerialOpen());
    pair_.door = -1;
  }
  // What reaches the caller for the door's bytes (waiting for as many bytes as
  // `expected` has, or as the door sent).
  std::string SentToCaller(std::string_view bytes, std::string_view expected = {}) {
    SerialSend(bytes);
    SerialFlush();
    return ReadCaller(pair_.caller, expected.empty() ? bytes.size() : expected.size()).bytes;
  }
  // What Open sent: the telnet opening, the probe.
  std::string OpeningSent(size_t size) {
    SerialFlush();
    return ReadCaller(pair_.caller, size).bytes;
  }
  void TearDown() override {
    SerialClose();
    SetSerialLink(nullptr);
    CloseFd(pair_.caller);
    DoorTest::TearDown();
  }

  DescriptorPair pair_;
  serial::BufferedLink* link_ = nullptr;
};

TEST_F(LinkCharsetTest, WithoutASettingTheBytesStayCodePage437) {
  Open(std::nullopt);
  EXPECT_EQ(SentToCaller("\x1b[2J\xC4\x82", "\x1b[2J\x1b[H\xC4\x82"), "\x1b[2J\x1b[H\xC4\x82");
  WriteAll(pair_.caller, "\xC3\xA9");
  EXPECT_EQ(ReadFromLink(*link_, 1), "\x82");
}

// A UTF-8 caller and a code page 437 caller on a door that sends code page 437: each
// one's keys arrive as typed, and a possible lead byte with nothing after it is not
// kept back for good (the link waits a moment for its rest, then gives it up).
TEST_F(LinkCharsetTest, CodePage437TakesUtf8KeysAndCodePage437Keys) {
  Open(CallerCharset::Cp437);
  WriteAll(pair_.caller, "Caf\xC3\xA9 \xE2\x94\x80\x82\xB0\xC3Q");
  EXPECT_EQ(ReadFromLink(*link_, 10), "Caf\x82 \xC4\x82\xB0\xC3Q");
  WriteAll(pair_.caller, "\xC3");  // the caller's last key: the PC's box piece 195
  EXPECT_EQ(ReadFromLink(*link_, 1), "\xC3");
  WriteAll(pair_.caller, "x");
  EXPECT_EQ(ReadFromLink(*link_, 1), "x");
}

// The two bytes of "\xC3\xA9" in two reads: the first waits for the second.
TEST_F(LinkCharsetTest, CodePage437JoinsAUtf8CharacterSplitAcrossReads) {
  Open(CallerCharset::Cp437, false, {}, /*keyHoldMs=*/60000);
  WriteAll(pair_.caller, "a\xC3");
  std::thread rest([fd = pair_.caller] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // after the first read
    WriteAll(fd, "\xA9");
  });
  std::string keys = ReadFromLink(*link_, 2);
  rest.join();
  EXPECT_EQ(keys, "a\x82");
}

// Telnet sits below: a command inside the character does not break it.
TEST_F(LinkCharsetTest, CodePage437OverTelnetDecodesAroundCommands) {
  Open(CallerCharset::Cp437, true);
  EXPECT_EQ(OpeningSent(kTelnetOpening.size()), kTelnetOpening);
  EXPECT_EQ(SentToCaller("\x1b[2J\xFF", "\x1b[2J\x1b[H\xFF\xFF"), "\x1b[2J\x1b[H\xFF\xFF");
  WriteAll(pair_.caller, "\xC3\xff\xf1\xA9\xff\xff");  // IAC NOP inside, then 255 doubled
  EXPECT_EQ(ReadFromLink(*link_, 2), "\x82\xFF");
}

TEST_F(LinkCharsetTest, Utf8BothWaysWithKeysSplitAcrossReads) {
  Open(CallerCharset::Utf8);
  EXPECT_EQ(SentToCaller("\x1b[2J\xC4\x82", "\x1b[2J\x1b[H─é"), "\x1b[2J\x1b[H─é");
  WriteAll(pair_.caller, "\xC3");
  EXPECT_FALSE(SerialCharReady());  // half a character is no key yet
  WriteAll(pair_.caller, "\xA9\r");
  EXPECT_EQ(ReadFromLink(*link_, 2), "\x82\r");
}

// Telnet sits below the character set: a no-break space (255) is two UTF-8 bytes,
// not a doubled IAC, and the caller's telnet commands never reach the decoder.
TEST_F(LinkCharsetTest, Utf8OverTelnet) {
  Open(CallerCharset::Utf8, true);
  EXPECT_EQ(OpeningSent(kTelnetOpening.size()), kTelnetOpening);
  EXPECT_EQ(SentToCaller("\xFF", "\xC2\xA0"), "\xC2\xA0");
  WriteAll(pair_.caller, "\xC3\xff\xf1\xA9");  // IAC NOP inside the character
  EXPECT_EQ(ReadFromLink(*link_, 1), "\x82");
}

TEST_F(LinkCharsetTest, AutoTakesAUtf8TerminalsAnswer) {
  Open(CallerCharset::Auto, false, "x\x1b[1;2R");
  EXPECT_EQ(OpeningSent(11), "\r\xC3\xA9\x1b[6n\r\x1b[K");
  EXPECT_EQ(ReadFromLink(*link_, 1), "x");  // the key typed before the answer counts
  EXPECT_EQ(SentToCaller("\xC4", "─"), "─");
}

// On telnet the answer comes among the client's negotiation, which is answered.
TEST_F(LinkCharsetTest, AutoFindsTheAnswerInATelnetStream) {
  Open(CallerCharset::Auto, true, "\xff\xfd\x01\x1b[1;\xff\xf1" "2R");  // DO ECHO, NOP inside
  std::string sent = OpeningSent(kTelnetOpening.size() + 11);
  EXPECT_EQ(sent.substr(0, kTelnetOpening.size()), kTelnetOpening);
  EXPECT_NE(sent.find("\r\xC3\xA9\x1b[6n\r\x1b[K"), std::string::npos) << sent;
  EXPECT_EQ(SentToCaller("\xC4", "─"), "─");
  EXPECT_FALSE(SerialCharReady());  // nothing of the answer is left as keys
}

TEST_F(LinkCharsetTest, AutoTakesAnEightBitTerminalsAnswer) {
  Open(CallerCharset::Auto, false, "\x1b[1;3R");
  EXPECT_EQ(OpeningSent(11), "\r\xC3\xA9\x1b[6n\r\x1b[K");
  EXPECT_EQ(SentToCaller("\xC4"), "\xC4");
}

TEST_F(LinkCharsetTest, AutoWithoutAnAnswerStaysCodePage437) {
  Open(CallerCharset::Auto);
  EXPECT_EQ(OpeningSent(16), "\r\xC3\xA9\x1b[6n\r       \r");
  EXPECT_EQ(SentToCaller("\xC4"), "\xC4");
  WriteAll(pair_.caller, "\x1b[1;2R" "a");  // the answer after all, too late
  EXPECT_EQ(ReadFromLink(*link_, 1), "a");
}

}  // namespace
