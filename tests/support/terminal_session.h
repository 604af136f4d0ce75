#pragma once
// End-to-end test harness: the real programs run on a pty as the sysop's terminal,
// and the caller sits on a second pty or on a socket. Every byte a program writes to
// one of these channels is fed into a libvterm screen of 80 x 25 cells, so a test can
// read rows, colours and the cursor as a person at that terminal would see them.
//
// Waiting never sleeps blindly: every wait blocks in poll() on the channel (and, for
// a started program, on a pidfd that becomes readable when it ends) until bytes
// arrive, the program ends or the time-out passes. Time-outs only guard against a
// hang; no test result depends on how long anything took.
//
// Positions are (column, row), counted from 1, as the door counts them.

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

// Guard against a hang, not a measurement: BROGH_E2E_TIMEOUT_MS overrides it.
int DefaultTimeoutMs();

// Keys as a terminal sends them.
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
// Alt+letter as an xterm sends it (meta sends escape).
std::string AltKey(char letter);

struct Position {
  int col = 0;
  int row = 0;
  bool operator==(const Position&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Position& p);

// A cell's colours as PC colour numbers: foreground 0-15, background 0-7 (8-15 if a
// terminal shows a bright background); -1 when the terminal colour has no PC match.
// The terminal's default colours count as light grey (7) on black (0).
struct CellColours {
  int fg = -1;
  int bg = -1;
  bool operator==(const CellColours&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CellColours& c);

// One terminal screen. Utf8 input is what a modern terminal expects (the sysop's
// console mirror writes UTF-8). Cp437 input is a BBS caller's ANSI terminal: bytes
// 128-255 are code page 437 characters, and "clear screen" also homes the cursor, as
// ANSI.SYS does. Cp437OnXterm is a terminal of today behind a BBS that translates the
// door's code page 437 to UTF-8: the same characters, but "clear screen" leaves the
// cursor where it was, as an xterm, PuTTY or a phone does.
class VirtualScreen {
 public:
  enum class Input { Utf8, Cp437, Cp437OnXterm };

  VirtualScreen(int cols, int rows, Input input);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  void Feed(std::string_view bytes);
  // Replies of the terminal to queries (cursor position reports and the like).
  void SetReplySink(std::function<void(std::string_view)> sink);

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  // A whole row as UTF-8, every column (an empty cell reads as a blank).
  std::string Row(int row) const;
  // `len` cells from (col, row) on, as UTF-8.
  std::string Text(int col, int row, int len) const;
  // Where the text (UTF-8, within one row) first stands on the screen.
  std::optional<Position> Find(std::string_view text) const;
  bool Contains(std::string_view text) const { return Find(text).has_value(); }
  // Every row, each followed by a line feed (for failure messages).
  std::string Dump() const;

  CellColours Colours(int col, int row) const;
  Position Cursor() const;
  bool CursorVisible() const { return cursorVisible_; }

  // Every row that changed since the last call, as it reads now, followed by the
  // rows that scrolled off the top meanwhile.
  std::vector<std::u32string> TakeChangedRows();

 private:
  std::u32string RowCodepoints(int row) const;
  std::string TranslateCp437(std::string_view bytes);
  static int OnTermProp(int prop, void* value, void* user);
  static int OnDamage(int startRow, int endRow, void* user);
  static int OnScrolledOff(int width, const void* cells, void* user);

  int cols_;
  int rows_;
  Input input_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  int clearMatch_ = 0;  // bytes of ESC [ 2 J matched so far (Cp437 input)
  std::vector<bool> dirty_;
  std::vector<std::u32string> scrolledOff_;
  std::function<void(std::string_view)> replySink_;
};

// A byte channel whose far end is a program: what the program writes is shown on a
// VirtualScreen and kept in a transcript; SendKeys types into it. Whenever one
// channel is waited for, every channel in existence is read, as real terminals read
// all the time: a program whose other terminal went unread would fall behind there.
class Channel {
 public:
  Channel(int fd, VirtualScreen::Input input);
  virtual ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void SendKeys(std::string_view keys);
  // Types ahead: writes as much of `keys` as the far end takes within ms, reading its
  // output meanwhile (a program busy answering keys still gets its screens read).
  // Returns how many bytes went out.
  size_t TypeAhead(std::string_view keys, int ms);

  // Reads until the text stands on the screen, or has stood there since keys were
  // last sent to any channel: output is taken in small steps and every row it
  // changes is remembered, so a text drawn and wiped again in one burst, or scrolled
  // off the top, still counts. Keys sent begin a new round of remembering.
  bool WaitForText(std::string_view text, int timeoutMs = DefaultTimeoutMs());
  // The text is on the screen or was since keys were last sent.
  bool Seen(std::string_view text) const;
  // Reads until done() holds (checked after every read).
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = DefaultTimeoutMs());
  // Reads what arrives within timeoutMs; returns at the first bytes. False when
  // nothing came (time-out or end of the channel).
  bool Pump(int timeoutMs);
  // Reads what is there already, without waiting.
  void Drain();

  const VirtualScreen& Screen() const { return screen_; }
  std::string ScreenRow(int row) const { return screen_.Row(row); }
  std::string Text(int col, int row, int len) const { return screen_.Text(col, row, len); }
  CellColours Colours(int col, int row) const { return screen_.Colours(col, row); }
  Position CursorPos() const { return screen_.Cursor(); }
  bool Contains(std::string_view text) const { return screen_.Contains(text); }
  std::optional<Position> Find(std::string_view text) const { return screen_.Find(text); }
  std::string Dump() const { return screen_.Dump(); }

  // Every byte received, in order (telnet commands included).
  const std::string& Transcript() const { return transcript_; }
  // The far end closed (or this end hung up).
  bool Ended() const { return fd_ < 0 || eof_; }

 protected:
  // The far end may speak telnet: its commands are kept off the screen, and a 255
  // typed is sent doubled. No option is answered (a client that agrees to nothing).
  void SpeakTelnet() { telnet_ = true; }
  // A second descriptor to watch while reading (a started program's pidfd).
  virtual int ExtraWaitFd() const { return -1; }
  virtual void OnExtraReady() {}
  void CloseChannel();
  // Reads until end of file or error, up to the time-out.
  void DrainToEnd(int timeoutMs);

  int fd_ = -1;

 private:
  bool ReadOnce(int timeoutMs);
  bool ReadAvailable();
  void Ingest(std::string_view bytes);
  void RememberChangedRows();
  std::string StripTelnet(std::string_view bytes);

  VirtualScreen screen_;
  std::string transcript_;
  bool eof_ = false;
  std::vector<std::u32string> seenRows_;  // since the last keys sent (see WaitForText)
  uint64_t seenEpoch_ = 0;
  bool telnet_ = false;
  enum class TelnetState { Data, Command, Option, Sub, SubCommand } telnetState_{};
};

// Both ends of a fresh 80 x 25 pty.
struct PtyPair {
  int master = -1;
  int slave = -1;
  std::string slavePath;
};
PtyPair OpenPty();

struct LaunchOptions {
  std::string program;  // path of the binary
  std::vector<std::string> args;
  std::string workDir;
  // Set in the program's environment over the test's own. Any BROGH_* variable of
  // the test's environment is left out, so only what a test sets counts. TERM and
  // LANG default to xterm-256color and C.UTF-8.
  std::vector<std::pair<std::string, std::string>> env;
  // Descriptors the program inherits under the same numbers (a caller's socket).
  std::vector<int> passFds;
  VirtualScreen::Input input = VirtualScreen::Input::Utf8;
};

// A program on a fresh 80 x 25 pty that is its controlling terminal and its standard
// input, output and error: the sysop's terminal.
//
// Whether the program leaves the terminal's modes as it found them: the session keeps
// a descriptor of the pty's slave side open for the whole run. Modes belong to the
// terminal device, not to a descriptor, so tcgetattr on that descriptor after the
// program has ended reads exactly the modes it left behind, with no help from the
// program and no race with its exit. Holding the slave also keeps whatever the program
// wrote last readable after it is gone; the session lets go of it only after the exit,
// then reads the master to its end.
class TerminalSession : public Channel {
 public:
  explicit TerminalSession(const LaunchOptions& options);
  ~TerminalSession() override;

  pid_t Pid() const { return pid_; }
  void Signal(int signo);
  // The sysop closes the terminal window: the master side goes, the program's
  // terminal is hung up.
  void CloseTerminal();

  // The exit code; the negative signal number when a signal killed it; kTimedOut
  // (after killing it) when it did not end in time.
  static constexpr int kTimedOut = -1000;
  int WaitForExit(int timeoutMs = DefaultTimeoutMs());
  bool Exited() const { return exited_; }

  // After the exit: the terminal's modes are those it had before the start.
  bool TerminalModesRestored() const;
  std::string ModesReport() const;
  // After the exit: the cursor was shown again (ESC [ ? 25 h after the last hide, or
  // never hidden).
  bool CursorShownAtEnd() const;

 protected:
  int ExtraWaitFd() const override { return pidFd_; }
  void OnExtraReady() override;

 private:
  TerminalSession(const LaunchOptions& options, PtyPair pty);
  void Reap(int status);

  pid_t pid_ = -1;
  int pidFd_ = -1;
  int slaveFd_ = -1;
  termios modesBefore_{};
  termios modesAfter_{};
  bool exited_ = false;
  int exitResult_ = kTimedOut;
};

// The caller's end of a second pty: the door opens SlavePath() as its serial port
// (BROGH_COM1=/dev/pts/N); the master is the caller's terminal. With Utf8 input it
// serves as a terminal the sysop names for the console (BROGH_CONSOLE=/dev/pts/N).
class CallerPty : public Channel {
 public:
  explicit CallerPty(VirtualScreen::Input input = VirtualScreen::Input::Cp437);
  ~CallerPty() override;

  const std::string& SlavePath() const { return slavePath_; }
  // The caller hangs up: the master is closed, so the door loses its carrier.
  void HangUp();
  // The line's modes are those it had when it was created (the door restored them).
  bool ModesRestored() const;

 private:
  CallerPty(PtyPair pty, VirtualScreen::Input input);

  std::string slavePath_;
  int slaveFd_ = -1;  // kept so the modes can be read at any time
  termios modesBefore_{};
};

// The caller on a stream socket: ChildFd() is handed to the door ("fd:N" or the
// OS/2 flavour's /H switch) and inherited under the same number. A door takes a
// socket for a telnet connection, so the caller's side understands telnet commands.
class CallerSocket : public Channel {
 public:
  CallerSocket();
  ~CallerSocket() override;

  int ChildFd() const { return childFd_; }
  // After the door has started: the test lets go of the door's end, so that the
  // door closing it is seen here as the end of the channel.
  void ReleaseChildFd();
  void HangUp();

 private:
  explicit CallerSocket(std::pair<int, int> ends);

  int childFd_ = -1;
};

// Path of a built program: BuildPath("dos/brogh").
std::string BuildPath(const std::string& relative);
// Source tree path: SourcePath("demo/words.txt").
std::string SourcePath(const std::string& relative);

}  // namespace e2e
