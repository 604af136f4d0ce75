// The console on a real terminal: a pty pair stands in for the sysop's terminal (the
// console opens the slave by name, the test plays the person at the master side).
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "console/terminal_choice.h"
#include "platform/idle.h"
#include "platform/programend.h"
#include "tests/unit/console_vterm.h"

namespace {

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

class ConsoleTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    idle::Reset();
    ConsoleResetForTest();
    winsize size{};
    size.ws_row = 30;  // taller than the picture, so the line below it is on screen
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
    path_ = ttyname(slave_);
  }
  void TearDown() override {
    ConsoleResetForTest();
    idle::Reset();
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  ConsoleOptions Options() const { return ConsoleOptions{path_, false}; }

  // Everything the console has sent to the terminal so far.
  std::string Drain() {
    std::string all;
    char buf[8192];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    return all;
  }
  void Type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  int master_ = -1, slave_ = -1;
  termios original_{};
  std::string path_;
};

TEST_F(ConsoleTerminalTest, RunsInRawModeAndLeavesTheTerminalAsFound) {
  ConsoleStart(Options());
  ASSERT_TRUE(ConsoleHasTerminal());
  termios during{};
  ASSERT_EQ(tcgetattr(slave_, &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u) << "no line editing, echo or signal keys";
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);

  ConsoleSetFg(14);
  ConsoleGotoXY(3, 2);
  ConsoleWrite("Hello");
  ConsoleRefresh();
  ConsoleStop();

  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameModes(after, original_));

  std::string out = Drain();
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h") << "the output ends with the cursor shown";
  VtermScreen term(80, 30);
  term.Feed(out);
  EXPECT_EQ(term.Char(3, 2), U'H');
  EXPECT_EQ(term.Fg(3, 2), PaletteIndex(14));
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.CursorRow(), 3) << "the shell goes on below the program's cursor, nothing scrolled";
  EXPECT_EQ(term.CursorCol(), 1);
  term.Feed("after" + std::string(80, '.'));
  EXPECT_EQ(term.Fg(1, 3), -1) << "colours back to the terminal's own";
  EXPECT_EQ(term.Char(1, 4), U'.') << "autowrap back on";
}

TEST_F(ConsoleTerminalTest, KeysArriveAsPcKeyCodes) {
  ConsoleStart(Options());
  Type("\x1b[Da\x7f\x1bh\r\xc3\xa9\x1bOP");
  const uint8_t want[] = {0, 75, 'a', 8, 0, 35, 13, 130, 0, 59};
  for (uint8_t key : want) EXPECT_EQ(ConsoleReadKey(), key);
  EXPECT_FALSE(ConsoleKeyWaiting());
  Type("\x1b");  // a lone Esc comes through once the sequence pause has passed
  EXPECT_EQ(ConsoleReadKey(), 27);
  ConsoleStop();
}

TEST_F(ConsoleTerminalTest, BellRingsTheTerminal) {
  ConsoleStart(Options());
  ConsoleWrite("x\ay");
  ConsoleRefresh();
  VtermScreen term(80, 30);
  term.Feed(Drain());
  EXPECT_EQ(term.Bells(), 1);
  EXPECT_EQ(term.Char(2, 1), U'y') << "the bell takes no cell";
  ConsoleStop();
}

TEST_F(ConsoleTerminalTest, ATerminalThatHangsUpIsNoLongerWatched) {
  ConsoleStart(Options());
  Drain();
  close(master_);  // the sysop's terminal window closes
  master_ = -1;
  EXPECT_FALSE(ConsoleKeyWaiting());
  // A dead terminal would wake every wait at once; it must not be watched any more.
  EXPECT_FALSE(idle::WaitForInput(20));
  ConsoleWrite("still drawing into the model");
  ConsoleRefresh();
  // No local key can come any more: a key wait ends the program (exit code 1, with
  // a word to the sysop) instead of hanging.
  try {
    ConsoleReadKey();
    ADD_FAILURE() << "ConsoleReadKey returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 1);
  }
  ConsoleStop();
  EXPECT_EQ(ConsoleScreen().RowText(1).substr(0, 5), "still");
}

TEST_F(ConsoleTerminalTest, ATerminalNobodyReadsNeverHoldsTheProgram) {
  auto terminal = ConsoleTerminal::Open(Options());
  ASSERT_NE(terminal, nullptr);
  ScreenModel model;
  // Far more output than a pty holds; a blocking write would hang here for good.
  for (int frame = 0; frame < 300; ++frame) {
    model.SetAttr(static_cast<uint8_t>(frame % 128));
    model.Clear();
    for (int row = 1; row <= 25; ++row) model.WriteAt(1, row, std::string(80, static_cast<char>(176 + frame % 3)), model.Attr());
    terminal->Render(model);
  }
  // Once the terminal reads again, the next frames bring it up to date.
  std::string out = Drain();
  for (int round = 0; round < 3; ++round) {
    terminal->Render(model);
    out += Drain();
  }
  VtermScreen term(80, 30);
  term.Feed(out);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(term.Char(80, row), U'\u2591' + static_cast<char32_t>(299 % 3)) << row;
    EXPECT_EQ(term.Fg(1, row), PaletteIndex(299 % 128 & 0x0F)) << row;
  }
}

TEST_F(ConsoleTerminalTest, ANamedPathThatIsNoTerminalLeavesTheConsoleHeadless) {
  char file[] = "/tmp/brogh-console-XXXXXX";
  int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  for (std::string path : {std::string(file), std::string("/nonexistent/tty"), std::string("/dev/null")}) {
    ConsoleStart(ConsoleOptions{path, false});
    EXPECT_FALSE(ConsoleHasTerminal()) << path;
    ConsoleWrite("hidden");
    ConsoleStop();
  }
  EXPECT_EQ(lseek(fd, 0, SEEK_END), 0) << "nothing written into the file";
  close(fd);
  unlink(file);
}

TEST(ConsoleTerminalChoice, WhichTerminalTheConsoleUses) {
  struct Case {
    const char* terminal;
    bool stdioIsLink;
    StdioFacts stdio;
    TerminalChoice want;
  };
  const StdioFacts ttys{true, true, true};
  const Case cases[] = {
      {"", false, ttys, TerminalChoice::ProcessTerminal},
      {"", true, ttys, TerminalChoice::Headless},  // the caller is on standard input and output
      {"", false, {false, true, true}, TerminalChoice::Headless},
      {"", false, {true, false, true}, TerminalChoice::Headless},  // output to a file or pipe
      {"", false, {true, true, false}, TerminalChoice::Headless},  // a background job
      {"none", false, ttys, TerminalChoice::Headless},
      {"none", true, ttys, TerminalChoice::Headless},
      {"/dev/pts/7", true, {}, TerminalChoice::NamedDevice},  // watching a node from another pty
      {"/dev/pts/7", false, ttys, TerminalChoice::NamedDevice},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseTerminal(ConsoleOptions{c.terminal, c.stdioIsLink}, c.stdio), c.want)
        << "'" << c.terminal << "' link on stdio " << c.stdioIsLink;
  }
}

}  // namespace
