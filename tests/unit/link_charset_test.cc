// The caller's character set: code page 437 to UTF-8 on the way out, UTF-8 keys back
// to code page 437, the probe that tells a UTF-8 terminal from another, and the link
// carrying all of it over a real socket (with and without telnet).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/serial/charset_codec.h"
#include "door/serial/charset_probe.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {
using namespace std::string_literals;
using serial::CallerCharset;
using serial::CharsetProbe;
using serial::Utf8Decoder;
using serial::Utf8Encoder;

std::string Encode(const std::vector<std::string>& pieces) {
  Utf8Encoder encoder;
  std::string wire;
  for (const std::string& piece : pieces) encoder.Encode(piece, wire);
  return wire;
}

std::string Decode(const std::vector<std::string>& pieces) {
  Utf8Decoder decoder;
  std::string keys;
  for (const std::string& piece : pieces) decoder.Decode(piece, keys);
  return keys;
}

struct Case {
  const char* what;
  std::vector<std::string> in;
  std::string out;
};

TEST(Utf8Encoder, TranslatesCharactersAndPassesControlsAndSequences) {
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

TEST(Utf8Decoder, TurnsUtf8KeysIntoCodePage437) {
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
            std::string_view waiting = {}) {
    pair_ = MakeSocketPair();
    if (!waiting.empty()) WriteAll(pair_.caller, waiting);
    serial::LinkSettings settings;
    settings.channel.name = FdName(pair_.door, !telnet);
    settings.stallMs = 2000;
    settings.charset = charset;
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
  EXPECT_EQ(SentToCaller("\x1b[2J\xC4\x82"), "\x1b[2J\xC4\x82");
  WriteAll(pair_.caller, "\xC3\xA9");
  EXPECT_EQ(ReadFromLink(*link_, 2), "\xC3\xA9");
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
