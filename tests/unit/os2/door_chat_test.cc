// The os2 door's sysop chat: its farewell, and the interrupted line drawn again in
// its colours with the cursor back in its column, on both screens.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/output.h"
#include "door/status.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string E = "\x1b";

class Os2Chat : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Door.StatusLineOn = false;
  }
  int Fg(int col, int row) { return ConsoleScreen().At(col, row).attr & 0x0F; }
  int Bg(int col, int row) { return ConsoleScreen().At(col, row).attr >> 4; }
};

TEST_F(Os2Chat, FarewellAndTheInterruptedLineRestored) {
  GoRemote();
  DoorWritePipe("|11Name: |14|17Bob");  // the caller was typing into a blue field
  int column = ConsoleCursorX();
  link->TakeSent();
  link->Type("hi\r\x1b");
  SysopChat();
  // Banner on row 2, "hi" on row 3, farewell on row 4, the line again on row 5.
  EXPECT_EQ(Row(3).substr(0, 2), "hi");
  EXPECT_EQ(Fg(1, 3), 12) << "the caller's typing in light red";
  EXPECT_EQ(Row(4).substr(0, 20), "Chat with you later!");
  EXPECT_EQ(Fg(1, 4), 13);
  EXPECT_EQ(Row(5).substr(0, 9), "Name: Bob");
  EXPECT_EQ(Fg(1, 5), 11);
  EXPECT_EQ(Fg(7, 5), 14);
  EXPECT_EQ(Bg(7, 5), 1);
  EXPECT_EQ(ConsoleScreen().ScreenCursorY(), 5);
  EXPECT_EQ(ConsoleCursorX(), column);
  EXPECT_EQ(Door.CurrentFg, 14);
  EXPECT_EQ(Door.CurrentBg, 1);
  std::string sent = link->TakeSent();
  EXPECT_NE(sent.find("Chat with you later!\r\n"), std::string::npos);
  // The caller's screen gets the line in the same colours and the cursor backed up.
  size_t line = sent.find("Name: ");
  ASSERT_NE(line, std::string::npos);
  EXPECT_NE(sent.find(E + "[1;33m" + E + "[44mBob", line), std::string::npos) << sent;
  EXPECT_NE(sent.find(std::string(static_cast<size_t>(80 - column), '\b'), line), std::string::npos)
      << "back from column 80 to the old column";
}

}  // namespace
