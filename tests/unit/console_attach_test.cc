// The console socket: where it lives, who may use it, and a sysop's terminal arriving
// through it late, served by the waits the program makes anyway.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/attach.h"
#include "console/console.h"
#include "console/size_report.h"
#include "console/socket_path.h"
#include "platform/clock.h"
#include "platform/idle.h"

namespace fs = std::filesystem;

namespace {

// XDG_RUNTIME_DIR counts only when it is an absolute path. Null, empty and relative values all
// fall back to /tmp with the user id in the name, so "run/user/5" for uid 5 gives /tmp/brogh-5.
TEST(ConsoleSocketPath, RuntimeDirectoryComesFromTheEnvironmentOrTmp) {
  struct Case {
    const char* xdg;
    uid_t uid;
    const char* expected;
  };
  for (const Case& c : {Case{"/run/user/1000", 1000, "/run/user/1000/brogh"}, Case{nullptr, 1000, "/tmp/brogh-1000"},
                        Case{"", 0, "/tmp/brogh-0"}, Case{"run/user/5", 5, "/tmp/brogh-5"}})
    EXPECT_EQ(ConsoleRuntimeDir(c.xdg, c.uid), c.expected) << (c.xdg ? c.xdg : "(unset)");
}

TEST(ConsoleSocketPath, EachDoorDirectoryAndNodeHasItsOwnName) {
  EXPECT_EQ(ConsoleSocketName(64769, 1234, 3), "brogh-64769-1234-node3.sock");
  EXPECT_NE(ConsoleSocketName(1, 2, 1), ConsoleSocketName(1, 3, 1));
  EXPECT_NE(ConsoleSocketName(1, 2, 1), ConsoleSocketName(2, 2, 1));
  // A listing finds the door's own nodes only.
  struct Case {
    std::string name;
    std::optional<int> node;
  };
  // Each name is tested against device 1, inode 2. "brogh-1-23-node4.sock" and
  // "brogh-11-2-node4.sock" differ from that door by one digit, so the numbers must match whole
  // and not just as a prefix. The node must be a number with nothing after ".sock".
  for (const Case& c : {Case{"brogh-1-2-node3.sock", 3}, Case{"brogh-1-2-node255.sock", 255},
                        Case{"brogh-1-23-node4.sock", std::nullopt}, Case{"brogh-11-2-node4.sock", std::nullopt},
                        Case{"brogh-1-2-node.sock", std::nullopt}, Case{"brogh-1-2-nodex.sock", std::nullopt},
                        Case{"brogh-1-2-node3.sock.old", std::nullopt}})
    EXPECT_EQ(ConsoleSocketNode(c.name, 1, 2), c.node) << c.name;
}

TEST(ConsoleSocketPath, PathNamesTheDoorDirectory) {
  struct stat st {};
  ASSERT_EQ(stat(".", &st), 0);
  std::string path = ConsoleSocketPath(".", 7);
  // The expected path is built from this process's own environment and user, so the test holds
  // with or without XDG_RUNTIME_DIR. Device and inode identify the directory, however its path is
  // spelled.
  EXPECT_EQ(path, ConsoleRuntimeDir(std::getenv("XDG_RUNTIME_DIR"), geteuid()) + "/" +
                      ConsoleSocketName(st.st_dev, st.st_ino, 7));
  // A directory that does not exist has no device and inode to name the socket by, so the result
  // is an empty path.
  EXPECT_EQ(ConsoleSocketPath("/nonexistent/door", 7), "");
}

class RuntimeDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("brogh-rundir-" + std::to_string(getpid()));
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_;
};

TEST_F(RuntimeDirTest, FreshDirectoryIsMadePrivate) {
  std::string dir = (base_ / "brogh").string();
  // An empty string means the directory may be used; otherwise the returned text is the reason for
  // refusing it.
  EXPECT_EQ(PrepareRuntimeDir(dir, geteuid()), "");
  struct stat st {};
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(PrepareRuntimeDir(dir, geteuid()), "") << "found again";
}

TEST_F(RuntimeDirTest, UnsafeDirectoriesAreRefused) {
  std::string good = (base_ / "good").string();
  ASSERT_EQ(PrepareRuntimeDir(good, geteuid()), "");
  std::string link = (base_ / "link").string();
  // The link leads to a directory that has just been accepted, so the refusal can only come from
  // the link itself.
  fs::create_directory_symlink(good, link);
  EXPECT_NE(PrepareRuntimeDir(link, geteuid()).find("symbolic link"), std::string::npos);
  std::string open = (base_ / "open").string();
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  // mkdir's mode is cut down by the umask, so the open permissions are set with chmod, which is
  // not.
  chmod(open.c_str(), 0755);
  EXPECT_NE(PrepareRuntimeDir(open, geteuid()).find("open to other users"), std::string::npos);
  std::string file = (base_ / "file").string();
  close(creat(file.c_str(), 0600));
  EXPECT_NE(PrepareRuntimeDir(file, geteuid()).find("not a directory"), std::string::npos);
  // Giving a directory to another user needs root, so the test changes the expected owner instead
  // and asks as uid + 1.
  EXPECT_NE(PrepareRuntimeDir(good, geteuid() + 1).find("another user"), std::string::npos);
}

TEST(ConsolePeer, OnlyTheDoorsUserAndRootMayAttach) {
  // The connecting user comes first, the door's user second. The last case shows that a door run
  // by root admits root alone.
  EXPECT_TRUE(ConsolePeerAllowed(1000, 1000));
  EXPECT_TRUE(ConsolePeerAllowed(0, 1000));
  EXPECT_TRUE(ConsolePeerAllowed(0, 0));
  EXPECT_FALSE(ConsolePeerAllowed(1001, 1000));
  EXPECT_FALSE(ConsolePeerAllowed(65534, 0));
}

TEST(NodeStateLine, ReadsBackWhatTheDoorSends) {
  // Tabs separate the fields and a line feed ends the line, so either one inside a name must
  // become a blank: "Jane\tCaller\n" is read back as "Jane Caller " with its trailing blank.
  NodeState state{"Jane\tCaller\n", 42, "playing hangman"};
  NodeStateReply reply;
  ASSERT_TRUE(ParseNodeStateLine(NodeStateLine(true, 3, state, ""), reply));
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.node, 3);
  EXPECT_EQ(reply.state.caller, "Jane Caller ") << "no tab or line end can break the line";
  EXPECT_EQ(reply.state.minutesLeft, 42);
  EXPECT_EQ(reply.state.doing, "playing hangman");
  ASSERT_TRUE(ParseNodeStateLine(NodeStateLine(false, 9, state, "another sysop is attached"), reply));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.refusal, "another sysop is attached");
  // In order: nothing at all, an empty line, an unknown first word, a node that is not a number,
  // and too few fields.
  for (const char* bad : {"", "\n", "HELLO\t1\tx\t2\ty\n", "OK\tone\tx\t2\ty\n", "OK\t1\tx\n"})
    EXPECT_FALSE(ParseNodeStateLine(bad, reply)) << bad;
}

// A sysop connecting to a running console, served by the program's own waits.
class ConsoleAttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // as the programs have it: a sysop gone is an error, not a signal
    idle::Reset();
    ConsoleResetForTest();
    doorDir_ = fs::temp_directory_path() / ("brogh-attach-" + std::to_string(getpid()));
    fs::create_directories(doorDir_);
    previous_ = fs::current_path();
    fs::current_path(doorDir_);
    ConsoleStart(ConsoleOptions{"none", false});
    // Written before anyone connects, so the tests can check that a sysop arriving late still gets
    // what was already on the screen.
    ConsoleWrite("Hello from node 7");
    ASSERT_TRUE(ConsoleOfferSocket(7, [] { return NodeState{"Jane Caller", 30, "at the main menu"}; }));
    // Kept as a copy because tests use the path after the console has stopped or withdrawn its
    // socket.
    path_ = ConsoleSocketInUse();
  }
  void TearDown() override {
    // SocketIsPrivateAndGoneAtTheEnd has already stopped the console by now, so ConsoleStop must
    // bear a second call.
    ConsoleStop();
    ConsoleResetForTest();
    idle::Reset();
    // Leave the directory before it is deleted; otherwise the next test's fs::current_path() would
    // fail.
    fs::current_path(previous_);
    fs::remove_all(doorDir_);
  }

  // Connecting succeeds as soon as the listening socket queues it, before the console accepts.
  // That lets one thread play both sides: the console serves the connection during the next
  // Wait(). The caller closes the descriptor.
  int Connect() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    return fd;
  }
  // The program waits a moment, as it does between keys.
  static void Wait() { idle::WaitUntil(MonotonicMs() + 100); }
  // Takes only what has already arrived, since poll has a zero time-out. Call Wait() first, so
  // that the console has had its turn to send. A closed connection also wakes poll; read then
  // returns 0 or less and ends the loop.
  static std::string Read(int fd) {
    std::string all;
    char buf[8192];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) == 1) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      all.append(buf, static_cast<size_t>(n));
    }
    return all;
  }

  fs::path doorDir_, previous_;
  std::string path_;
};

TEST_F(ConsoleAttachTest, SocketIsPrivateAndGoneAtTheEnd) {
  struct stat st {};
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ConsoleStop();
  EXPECT_NE(lstat(path_.c_str(), &st), 0) << "removed when the console stops";
}

TEST_F(ConsoleAttachTest, AttachedSysopGetsTheScreenAndTypesAndLeaves) {
  int sysop = Connect();
  Wait();
  EXPECT_TRUE(ConsoleAttached());
  std::string got = Read(sysop);
  EXPECT_TRUE(got.starts_with("OK\t7\tJane Caller\t30\tat the main menu\n")) << got;
  EXPECT_NE(got.find("Hello from node 7"), std::string::npos) << "the whole screen at once";

  // A second sysop is refused; the first keeps the console.
  int second = Connect();
  Wait();
  std::string refusal = Read(second);
  EXPECT_TRUE(refusal.starts_with("BUSY\t7\t")) << refusal;
  EXPECT_NE(refusal.find("another sysop is attached"), std::string::npos);
  close(second);
  EXPECT_TRUE(ConsoleAttached());

  // Keys from the connection are the sysop's keyboard, Alt+C as 0 and its scan code.
  ASSERT_EQ(write(sysop, "x\x1b" "c", 3), 3);
  // The three bytes come back as three reads: 'x', then 0 and 0x2E for ESC c. The literal above is
  // in two pieces because "\x1bc" would be taken as a single hex escape.
  Wait();
  ASSERT_TRUE(ConsoleKeyWaiting());
  EXPECT_EQ(ConsoleReadKey(), 'x');
  EXPECT_EQ(ConsoleReadKey(), 0);
  EXPECT_EQ(ConsoleReadKey(), 0x2E);
  // Live: a change is sent.
  ConsoleWrite(" and more");
  Wait();
  // The first screen was already read from this socket, so the text found here can only have been
  // sent since.
  EXPECT_NE(Read(sysop).find("and more"), std::string::npos);

  // The sysop leaves: headless again, and the next one attaches.
  close(sysop);
  // The console notices the closed connection only while it waits, so the checks must follow a
  // Wait().
  Wait();
  EXPECT_FALSE(ConsoleKeyWaiting());
  EXPECT_FALSE(ConsoleAttached());
  EXPECT_FALSE(ConsoleHasTerminal());
  int next = Connect();
  Wait();
  EXPECT_TRUE(ConsoleAttached());
  EXPECT_NE(Read(next).find("Hello from node 7 and more"), std::string::npos);
  close(next);
}

TEST_F(ConsoleAttachTest, LiveSocketOfAnotherDoorIsLeftAlone) {
  // The same node offered again in the same directory (another door): refused, the
  // first one's socket kept.
  ConsoleWithdrawSocket();
  ASSERT_TRUE(ConsoleOfferSocket(7, [] { return NodeState{}; }));
  int other = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  // Stand in for the other door: move ours aside and listen on the path ourselves.
  ConsoleWithdrawSocket();
  // bind fails if the path still exists, so its success also shows that withdrawing removed the
  // socket file.
  ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(other, 1), 0);
  EXPECT_FALSE(ConsoleOfferSocket(7, [] { return NodeState{}; }));
  EXPECT_EQ(ConsoleSocketInUse(), "");
  // The refused offer must leave the other listener's file in place.
  EXPECT_TRUE(fs::is_socket(path_));
  // Once nobody listens there any more, the stale socket is taken over.
  close(other);
  // Closing a listening socket does not delete its file. The path therefore still exists here, but
  // connecting to it fails, which tells a stale socket from a live one.
  EXPECT_TRUE(ConsoleOfferSocket(7, [] { return NodeState{}; }));
  EXPECT_EQ(ConsoleSocketInUse(), path_);
}

}  // namespace

namespace {

TEST(SizeReport, TakenOutOfTheKeysLastOneCounts) {
  struct Case {
    std::string bytes;
    std::string keysLeft;
    std::optional<TerminalSize> size;
  };
  // TakeSizeReports cuts the reports out of the string it is given and returns the last one. "ab",
  // a 50 x 132 report, "c" and a 24 x 70 report leave "abc" and 24 rows by 70 columns. A report
  // with 0 rows is removed but yields no size, while one with 99999 rows stays among the keys.
  for (const Case& c :
       {Case{SizeReport({25, 80}), "", TerminalSize{25, 80}},
        Case{"ab" + SizeReport({50, 132}) + "c" + SizeReport({24, 70}), "abc", TerminalSize{24, 70}},
        Case{"\x1b[A", "\x1b[A", std::nullopt},
        Case{"\x1b[8;25", "\x1b[8;25", std::nullopt},  // cut by a read: the decoder drops it
        Case{"\x1b[8;99999;80t", "\x1b[8;99999;80t", std::nullopt},
        Case{"\x1b[8;0;80tx", "x", std::nullopt}}) {
    std::string bytes = c.bytes;
    EXPECT_EQ(TakeSizeReports(bytes), c.size);
    EXPECT_EQ(bytes, c.keysLeft);
  }
}

}  // namespace

namespace {

TEST(ConsoleSocketPath, ConsoleLooksWhereTheDoorsUserHasItsSockets) {
  using Dirs = std::vector<std::string>;
  // The arguments are the environment's value, the watching user and the door's user. When both
  // users are the same, each place is listed once.
  EXPECT_EQ(ConsoleRuntimeDirCandidates("/run/user/1000", 1000, 1000),
            (Dirs{"/run/user/1000/brogh", "/tmp/brogh-1000"}));
  // An ordinary user watching root's door gets only their own place; root's directories are not
  // added.
  EXPECT_EQ(ConsoleRuntimeDirCandidates(nullptr, 1000, 0), (Dirs{"/tmp/brogh-1000"}));
  // Root watching a door a BBS's user runs: that user's places too.
  EXPECT_EQ(ConsoleRuntimeDirCandidates(nullptr, 0, 120), (Dirs{"/tmp/brogh-0", "/tmp/brogh-120", "/run/user/120/brogh"}));
  EXPECT_EQ(ConsoleRuntimeDirCandidates("/run/user/0", 0, 0), (Dirs{"/run/user/0/brogh", "/tmp/brogh-0"}));
}

}  // namespace
