// brogh as today's Linux BBSes start it, with no wrapper script: the caller on
// standard input and output (ENiGMA½, WWIV), a DOOR32.SYS with the caller's socket
// (Mystic, Synchronet), a BBS that waits for the door to connect back (ENiGMA½'s
// socket mode), and a door started headless whose problems the sysop must still be
// able to find, on standard error and in the system log.
//
// These run the dos flavour: the os2 flavour gets its own door layer separately.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/door_run.h"
#include "tests/e2e/headless_run.h"

namespace e2e {
namespace {

constexpr int kExitWaitMs = 10000;  // a guard against a hang, not a measurement

std::string Fixture(const std::string& name) {
  std::ifstream in(SourcePath("tests/fixtures/dropfiles/" + name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Door32Sys(const std::string& type, const std::string& handle, const std::string& emulation) {
  return type + "\r\n" + handle + "\r\n57600\r\nTest BBS 1.0\r\n7\r\nJane Caller\r\njaney\r\n30\r\n45\r\n" +
         emulation + "\r\n2\r\n";
}

class BroghLinuxBbs : public DoorRun {
 protected:
  void SetUp() override {
    dir.WriteWords({{"CAT", "A small pet"}});
    log = std::make_unique<SyslogSink>(dir.PathOf("syslog.sock"));
  }

  void Config(const std::string& dropType) {
    ConfigFile config;
    config.dropType = dropType;
    dir.WriteConfig(config);
  }

  // The caller on the door's own pty (its standard input and output), as ENiGMA½ and
  // WWIV start a door; the caller's terminal reads code page 437.
  std::unique_ptr<TerminalSession> StartOnStdio(std::vector<std::string> args, Env env = {}) {
    LaunchOptions options;
    options.program = BuildPath("dos/brogh");
    options.args = std::move(args);
    options.workDir = dir.Path();
    options.env = std::move(env);
    options.env.emplace_back("BROGH_SYSLOG_SOCKET", log->Path());
    options.input = VirtualScreen::Input::Cp437;
    return std::make_unique<TerminalSession>(options);
  }

  std::unique_ptr<HeadlessProgram> StartHeadless(const std::string& program, std::vector<std::string> args = {},
                                                 const Flavour& flavour = kDos) {
    HeadlessOptions options;
    options.program = BuildPath(std::string(flavour.name) + "/" + program);
    options.args = std::move(args);
    options.workDir = dir.Path();
    options.env.emplace_back("BROGH_SYSLOG_SOCKET", log->Path());
    return std::make_unique<HeadlessProgram>(options);
  }

  // From the menu: one round won, back to the menu.
  ::testing::AssertionResult PlayARound(Channel& keys, Channel& watch) {
    keys.SendKeys("p");
    if (auto r = Shows(watch, "Hint: A small pet"); !r) return r;
    keys.SendKeys("cat");
    if (auto r = Shows(watch, "Want to try again? (Y/N):"); !r) return r;
    keys.SendKeys("n");
    return Shows(watch, "Make a selection");
  }

  std::unique_ptr<SyslogSink> log;
};

TEST_F(BroghLinuxBbs, EnigmaDoorSysOnStdioPlaysARoundWithNoSettings) {
  Config("DOOR.SYS");
  dir.Write("DOOR.SYS", Fixture("enigma/DOOR.SYS"));  // COM1:, 57600
  auto caller = StartOnStdio({"/N3"});
  ASSERT_TRUE(Shows(*caller, "Does your system support ANSI colour and graphics?"));
  // The BBS's COM1: is no serial port of this machine: none is open.
  for (const std::string& file : OpenFilesOf(caller->Pid())) EXPECT_FALSE(file.starts_with("/dev/ttyS")) << file;
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  ASSERT_TRUE(PlayARound(*caller, *caller));
  caller->SendKeys("q");
  ASSERT_TRUE(Shows(*caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(caller->WaitForExit(), 0);
  EXPECT_TRUE(caller->TerminalModesRestored()) << caller->ModesReport();

  // The sysop's console stayed headless: not one byte of its status line reached the caller.
  const std::string& sent = caller->Transcript();
  EXPECT_EQ(sent.find("Time Left"), std::string::npos);
  EXPECT_EQ(sent.find("ALT-C"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[25;"), std::string::npos);  // the console mirror's row 25

  auto scores = ParseScoreFile(dir.Read("scores.dat"), false);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].name, "Jane Caller");
  EXPECT_TRUE(log->WaitFor("brogh[", kExitWaitMs));
  EXPECT_TRUE(log->WaitFor("visit starts: node 3, caller Jane Caller, link stdio", kExitWaitMs)) << log->Lines();
  EXPECT_TRUE(log->WaitFor("visit ends: node 3, normal end, exit code 0", kExitWaitMs)) << log->Lines();
}

// WWIV's relay looks at the door first and reads the pty only while the door lives.
TEST_F(BroghLinuxBbs, AReaderThatStopsWhenTheDoorEndsGetsTheWholeFarewell) {
  Config("DORINFO.DEF");
  dir.Write("DORINFO1.DEF", Fixture("wwiv/dorinfo1.def"));  // LF lines, a remote caller at 57600
  PtyPair pty = OpenPty();
  std::string program = BuildPath("dos/brogh");
  std::string syslogEnv = "BROGH_SYSLOG_SOCKET=" + log->Path();
  // The tests' own runtime directory, for the console socket.
  std::string runtimeEnv = std::string("XDG_RUNTIME_DIR=") + (getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pty.master);
    if (login_tty(pty.slave) < 0 || chdir(dir.Path().c_str()) != 0) _exit(126);
    char* argv[] = {program.data(), nullptr};
    char* envp[] = {syslogEnv.data(), runtimeEnv.data(), nullptr};
    execve(argv[0], argv, envp);
    _exit(127);
  }
  close(pty.slave);
  fcntl(pty.master, F_SETFL, O_NONBLOCK);

  std::string got;
  bool answered = false;
  int status = 0;
  bool ended = false;
  for (int guard = 0; guard < 1000 && !ended; ++guard) {
    poll(nullptr, 0, 50);  // the relay's cycle: look at the child, then take what came
    if (waitpid(pid, &status, WNOHANG) == pid) {  // once the child is gone, nothing more is read
      ended = true;
      break;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pty.master, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
    if (!answered && got.find("Does your system support ANSI") != std::string::npos) {
      ASSERT_EQ(write(pty.master, "n", 1), 1);  // No: the farewell follows and the door ends
      answered = true;
    }
  }
  close(pty.master);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << got;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  size_t farewell = got.find("eloading \x1b[1;37mQuib's Test BBS");  // "R" is coloured apart
  ASSERT_NE(farewell, std::string::npos) << got;
  EXPECT_TRUE(got.ends_with("\x1b[0m")) << "the last bytes went missing: " << got.substr(farewell);
}

TEST_F(BroghLinuxBbs, LocalModeWithoutATerminalEndsAndSaysWhy) {
  Config("LOCAL");
  auto brogh = StartHeadless("brogh");
  EXPECT_EQ(brogh->WaitForExit(kExitWaitMs), 1);
  const char* reason = "Local mode needs the sysop's terminal";
  EXPECT_NE(brogh->StandardError().find(reason), std::string::npos) << brogh->StandardError();
  EXPECT_TRUE(log->WaitFor(reason, kExitWaitMs)) << log->Lines();
  EXPECT_TRUE(log->WaitFor("start-up failed, exit code 1", kExitWaitMs)) << log->Lines();
}

// Some BBSes write a drop file that says local (COM0, "0 BAUD") for a caller they
// hand over on standard input and output. Without BROGH_LINK and without a sysop's
// terminal the door would wait for keys that can never come: it ends and says why.
TEST_F(BroghLinuxBbs, DropFileSayingLocalWithoutATerminalEndsAndSaysWhy) {
  const char* reason = "The drop file says the caller is local, and there is no sysop's terminal";
  for (const Flavour& flavour : {kDos, kOs2}) {
    for (bool dorinfo : {false, true}) {
      Config(dorinfo ? "DORINFO.DEF" : "DOOR.SYS");
      if (dorinfo) {
        dir.Write("DORINFO1.DEF", "BBS\nTam\nReddish\nCOM1\n0 BAUD,N,8,1\n0\nJANE\nCALLER\nLeeds\n1\n30\n60\n");
      } else {
        DoorSysFile doorSys;
        doorSys.comPort = "COM0:";
        dir.Write("DOOR.SYS", doorSys.Text());
      }
      auto brogh = StartHeadless("brogh", {}, flavour);
      EXPECT_EQ(brogh->WaitForExit(kExitWaitMs), flavour.Os2() ? 255 : 1) << flavour << " " << dorinfo;
      EXPECT_NE(brogh->StandardError().find(reason), std::string::npos) << brogh->StandardError();
      EXPECT_TRUE(log->WaitFor(reason, kExitWaitMs)) << log->Lines();
      unlink(dir.PathOf(dorinfo ? "DORINFO1.DEF" : "DOOR.SYS").c_str());
    }
  }
}

// BROGH_CONSOLE naming the caller's own terminal by mistake: the sysop's screen is
// not drawn there (the caller sees only the game) and the log says why.
TEST_F(BroghLinuxBbs, ConsoleNamingTheCallersTerminalStaysOffIt) {
  for (const Flavour& flavour : {kDos, kOs2}) {
    Config("DOOR.SYS");
    dir.Write("DOOR.SYS", DoorSysFile{}.Text());
    CallerPty caller;
    auto door = StartBrogh(flavour, {},
                           {{"BROGH_COM1", caller.SlavePath()},
                            {"BROGH_CONSOLE", caller.SlavePath()},
                            {"BROGH_SYSLOG_SOCKET", log->Path()}});
    ASSERT_TRUE(ReachMenuFromAnsiQuestion(caller, caller)) << flavour;
    EXPECT_TRUE(log->WaitFor("The sysop's terminal is the caller's own", kExitWaitMs)) << log->Lines();
    EXPECT_FALSE(caller.Contains("ALT-C to Chat")) << flavour << ": the status line reached the caller";
    EXPECT_EQ(caller.Transcript().find("\x1b[?25l"), std::string::npos) << flavour << ": the mirror's set-up";
    caller.SendKeys("q");
    EXPECT_EQ(door->WaitForExit(), 0) << flavour;
  }
}

TEST_F(BroghLinuxBbs, VorblanWithoutATerminalEndsAndSaysWhy) {
  dir.CopyDemoWords();
  auto vorblan = StartHeadless("vorblan");
  EXPECT_EQ(vorblan->WaitForExit(kExitWaitMs), 1);
  EXPECT_NE(vorblan->StandardError().find("vorblan needs the sysop's terminal"), std::string::npos)
      << vorblan->StandardError();
  EXPECT_TRUE(log->WaitFor("vorblan[", kExitWaitMs)) << log->Lines();
}

// The sysop's terminal hangs up: a hang-up signal at the name prompt or at the menu,
// or the terminal window closes.
TEST_F(BroghLinuxBbs, HangUpEndsLocalMode) {
  for (bool atMenu : {false, true}) {
    for (bool windowCloses : {false, true}) {
      Config("LOCAL");
      auto sysop = StartBrogh(kDos, {}, {{"BROGH_SYSLOG_SOCKET", log->Path()}});
      ASSERT_TRUE(Shows(*sysop, "Enter your name"));
      if (atMenu) {
        ASSERT_TRUE(ReachMenuLocally(*sysop));
      }
      if (windowCloses) {
        sysop->CloseTerminal();
      } else {
        sysop->Signal(SIGHUP);
      }
      std::string where = std::string(atMenu ? "at the menu" : "at the name prompt") +
                          (windowCloses ? ", window closed" : ", SIGHUP");
      EXPECT_EQ(sysop->WaitForExit(), 1) << where;
      EXPECT_TRUE(log->WaitFor("exit code 1", kExitWaitMs)) << where << "\n" << log->Lines();
      EXPECT_TRUE(log->Lines().find("<11>brogh") != std::string::npos) << where << "\n" << log->Lines();
      log.reset();  // a fresh log for the next run, at the same path
      log = std::make_unique<SyslogSink>(dir.PathOf("syslog.sock"));
    }
  }
}

TEST_F(BroghLinuxBbs, WrongDropFileTypeHeadlessIsReportedOnStandardErrorAndTheLog) {
  Config(" door.bad ");
  auto brogh = StartHeadless("brogh");
  EXPECT_EQ(brogh->WaitForExit(kExitWaitMs), 1);
  std::string reason =
      "The Drop file type you specified, \"DOOR.BAD\", is not valid! Valid types are: LOCAL, DOOR.SYS, "
      "DORINFO.DEF and DOOR32.SYS.";
  EXPECT_NE(brogh->StandardError().find(reason), std::string::npos) << brogh->StandardError();
  EXPECT_TRUE(log->WaitFor(reason, kExitWaitMs)) << log->Lines();
}

TEST_F(BroghLinuxBbs, Door32TelnetSocketPlaysARound) {
  Config("door32.sys");
  CallerSocket caller;
  dir.Write("door32.sys", Door32Sys("2", std::to_string(caller.ChildFd()), "1"));
  auto sysop = StartBrogh(kDos, {}, {{"BROGH_SYSLOG_SOCKET", log->Path()}}, {caller.ChildFd()});
  caller.ReleaseChildFd();
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(caller, caller));
  EXPECT_TRUE(ShowsAt(*sysop, 12, 25, 11, "Jane Caller"));
  ASSERT_TRUE(PlayARound(caller, caller));
  caller.SendKeys("q");
  ASSERT_TRUE(Shows(caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  // The client was asked to go character at a time, as on every telnet socket.
  EXPECT_NE(caller.Transcript().find("\xff\xfb\x03"), std::string::npos);
  EXPECT_TRUE(caller.WaitUntil([&] { return caller.Ended(); }));
  EXPECT_TRUE(log->WaitFor("caller Jane Caller, link fd:", kExitWaitMs)) << log->Lines();
}

// WWIV writes comm type 0 with the caller's live socket on line 2.
TEST_F(BroghLinuxBbs, WwivDoor32TypeZeroWithALiveSocketIsTheTelnetCaller) {
  Config("DOOR32.SYS");
  CallerSocket caller;
  ASSERT_GT(caller.ChildFd(), 2);
  dir.Write("door32.sys", Door32Sys("0", std::to_string(caller.ChildFd()), "1"));
  auto sysop = StartBrogh(kDos, {}, {}, {caller.ChildFd()});
  caller.ReleaseChildFd();
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(caller, caller));
  caller.SendKeys("q");
  ASSERT_TRUE(Shows(caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
}

TEST_F(BroghLinuxBbs, Door32WithEmulationZeroSendsNoAnsi) {
  Config("DOOR32.SYS");
  CallerSocket caller;
  dir.Write("DOOR32.SYS", Door32Sys("2", std::to_string(caller.ChildFd()), "0"));
  auto sysop = StartBrogh(kDos, {}, {}, {caller.ChildFd()});
  caller.ReleaseChildFd();
  ASSERT_TRUE(Shows(caller, "Does your system support ANSI colour and graphics?"));
  EXPECT_EQ(caller.Transcript().find('\x1b'), std::string::npos) << caller.Transcript();
}

TEST_F(BroghLinuxBbs, Door32TypeZeroIsLocal) {
  Config("DOOR32.SYS");
  dir.Write("DOOR32.SYS", Door32Sys("0", "0", "1"));
  auto sysop = StartBrogh(kDos, {}, {{"BROGH_SYSLOG_SOCKET", log->Path()}});
  // No name prompt: the caller comes from the drop file, and the sysop plays.
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*sysop, *sysop));
  EXPECT_FALSE(sysop->Seen("Enter your name"));
  EXPECT_TRUE(ShowsAt(*sysop, 12, 25, 11, "Jane Caller"));
  EXPECT_TRUE(log->WaitFor("caller Jane Caller, link local", kExitWaitMs)) << log->Lines();
  ASSERT_TRUE(QuitFromMenu(*sysop));
}

// A BBS that listens and waits for the door to connect back; raw bytes, no telnet.
TEST_F(BroghLinuxBbs, ConnectBackPlaysARoundThroughAListeningSocket) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  std::string link = "connect:127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  Config("DOOR.SYS");
  DoorSysFile doorSys;
  doorSys.comPort = "COM0:";  // such a BBS writes "local"
  dir.Write("DOOR.SYS", doorSys.Text());
  auto sysop = StartBrogh(kDos, {}, {{"BROGH_LINK", link}});
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, DefaultTimeoutMs()), 1) << "the door never connected";
  int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  ASSERT_GE(accepted, 0);
  Channel caller(accepted, VirtualScreen::Input::Cp437);
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(caller, caller));
  ASSERT_TRUE(PlayARound(caller, caller));
  caller.SendKeys("q");
  ASSERT_TRUE(Shows(caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_EQ(caller.Transcript().find('\xff'), std::string::npos) << "telnet on a raw connection";
}

}  // namespace
}  // namespace e2e
