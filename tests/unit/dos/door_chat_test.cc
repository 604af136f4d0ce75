// The sysop chat: colours of each side, echo to both screens, backspace, word wrap.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/status.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string E = "\x1b";

// A caller who types only while the sysop's keyboard is quiet, so a test can put the
// sysop's keys before the caller's.
class PoliteCallerLink : public MemoryLink {
 public:
  bool CharReady() override { return !incoming.empty() && !ConsoleKeyWaiting(); }
};

class DoorChat : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Door.StatusLineOn = false;
    auto owned = std::make_unique<PoliteCallerLink>();
    link = owned.get();
    SetSerialLink(std::move(owned));
  }
  int Fg(int col, int row) { return ConsoleScreen().At(col, row).attr & 0x0F; }
  // The row the chat's first typed line goes to (after the empty line and the banner).
  static constexpr int kFirstRow = 3;
};

TEST_F(DoorChat, BannerAndFarewell) {
  GoRemote();
  link->Type("\x1b");
  SysopChat();
  EXPECT_EQ(link->sent, E + "[40m" + "\r\n" + E + "[0;34m[" + E + "[1;34mYou are now in CHAT, ALT-C quits" + E +
                            "[0;34m]\r\n" + E + "[1;34m" + E + "[1;35mChat with ya later..\r\n");
  EXPECT_EQ(Row(2).substr(0, 34), "[You are now in CHAT, ALT-C quits]");
  EXPECT_EQ(Row(3).substr(0, 20), "Chat with ya later..");
  EXPECT_EQ(Fg(1, 3), 13);
  EXPECT_EQ(Door.CurrentFg, 13);  // the farewell's colours stay
  EXPECT_FALSE(Door.EndChat);
}

TEST_F(DoorChat, SysopInLightBlueCallerInLightRed) {
  GoRemote();
  ConsoleInjectKeys("ab");
  link->Type("cd\x1b");
  SysopChat();
  EXPECT_EQ(Row(kFirstRow).substr(0, 4), "abcd");
  EXPECT_EQ(Fg(1, kFirstRow), 9);
  EXPECT_EQ(Fg(2, kFirstRow), 9);
  EXPECT_EQ(Fg(3, kFirstRow), 12);
  EXPECT_EQ(Fg(4, kFirstRow), 12);
  EXPECT_NE(link->sent.find("ab" + E + "[1;31mcd"), std::string::npos);
}

TEST_F(DoorChat, CallerTypesAWordAndEnter) {
  GoRemote();
  link->Type("hello\r\x1b");
  SysopChat();
  EXPECT_NE(link->sent.find(E + "[1;31mhello\r\n"), std::string::npos);
  EXPECT_EQ(Row(kFirstRow).substr(0, 6), "hello ");
  EXPECT_EQ(Fg(1, kFirstRow), 12);
  EXPECT_EQ(Row(kFirstRow + 1).substr(0, 20), "Chat with ya later..");
}

TEST_F(DoorChat, LocalModeStaysLightBlue) {
  GoLocal();
  ConsoleInjectKeys("xy\x1b");
  SysopChat();
  EXPECT_EQ(Fg(1, kFirstRow), 9);
  EXPECT_EQ(Fg(2, kFirstRow), 9);
}

TEST_F(DoorChat, BackspaceErasesOneCharacterOnBothSides) {
  GoRemote();
  link->Type("ab\bc\x1b");
  SysopChat();
  EXPECT_NE(link->sent.find("ab\b \bc"), std::string::npos);
  EXPECT_EQ(Row(kFirstRow).substr(0, 3), "ac ");
}

TEST_F(DoorChat, UnfinishedWordMovesToTheNextLine) {
  GoLocal();
  std::string first(70, 'x');
  ConsoleInjectKeys(first + " abcdefghij\x1b");
  SysopChat();
  EXPECT_EQ(Row(kFirstRow), first + std::string(10, ' '));
  EXPECT_EQ(Row(kFirstRow + 1).substr(0, 11), "abcdefghij ");
}

TEST_F(DoorChat, WrapSendsTheEraseAndTheWordToTheCaller) {
  GoRemote();
  link->Type(std::string(70, 'x') + " abcdefg\x1b");
  SysopChat();
  std::string erase;
  for (int i = 0; i < 7; ++i) erase += "\b \b";
  EXPECT_NE(link->sent.find(" abcdefg" + erase + "\r\nabcdefg"), std::string::npos);
}

TEST_F(DoorChat, LongWordIsNotWrapped) {
  GoLocal();
  ConsoleInjectKeys(std::string(79, 'w') + "\x1b");
  SysopChat();
  EXPECT_EQ(Row(kFirstRow), std::string(79, 'w') + " ");
  EXPECT_EQ(Row(kFirstRow + 1).substr(0, 20), "Chat with ya later..");
}

TEST_F(DoorChat, WordOverTwentyAtTheEdgeRunsOn) {
  GoLocal();
  // After 50 characters and a blank the word is 27 long when it passes column 78.
  ConsoleInjectKeys(std::string(50, 'L') + " " + std::string(30, 's') + "\x1b");
  SysopChat();
  EXPECT_EQ(Row(kFirstRow), std::string(50, 'L') + " " + std::string(29, 's'));
  EXPECT_EQ(Row(kFirstRow + 1).substr(0, 2), "s ");
}

}  // namespace
