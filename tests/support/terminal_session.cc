#include "tests/support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {
namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

// Writing to a socket whose far end is gone must fail, not kill the test.
const bool kSigpipeIgnored = [] {
  signal(SIGPIPE, SIG_IGN);
  return true;
}();

// Counts the key presses sent to any channel: each begins a new round of the rows
// channels remember having shown.
uint64_t& KeysEpoch() {
  static uint64_t epoch = 0;
  return epoch;
}

// The channels in existence, all read whenever one of them is waited for.
std::vector<Channel*>& LiveChannels() {
  static std::vector<Channel*> channels;
  return channels;
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) Fail("fcntl");
}

void SetCloseOnExec(int fd) {
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0 || fcntl(fd, F_SETFD, flags | FD_CLOEXEC) < 0) Fail("fcntl");
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += cp;
    i += 1 + extra;
  }
  return out;
}

// Code page 437, characters 128-255.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The 16 PC colours as a VGA shows them, for terminals that are sent RGB colours.
constexpr uint32_t kVgaRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// ANSI colour index 0-7 (black, red, green, yellow, blue, magenta, cyan, white) to PC.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int NearestVga(uint8_t r, uint8_t g, uint8_t b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = r - static_cast<long>((kVgaRgb[i] >> 16) & 0xFF);
    long dg = g - static_cast<long>((kVgaRgb[i] >> 8) & 0xFF);
    long db = b - static_cast<long>(kVgaRgb[i] & 0xFF);
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// One terminal colour as a PC colour; a bold foreground in colours 0-7 is the bright one.
int PcColour(const VTermColor& colour, bool isForeground, bool bold) {
  if (isForeground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return bold ? 15 : 7;
  if (!isForeground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    int idx = colour.indexed.idx;
    if (idx < 8) return kAnsiToPc[idx] + (isForeground && bold ? 8 : 0);
    if (idx < 16) return kAnsiToPc[idx - 8] + 8;
    return -1;
  }
  int pc = NearestVga(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
  if (isForeground && bold && pc < 8) pc += 8;
  return pc;
}

void OutputToSink(const char* bytes, size_t len, void* user) {
  auto* sink = static_cast<std::function<void(std::string_view)>*>(user);
  if (*sink) (*sink)(std::string_view(bytes, len));
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, DefaultTimeoutMs());
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the far end is gone; the test sees that elsewhere
    }
  }
}

int PidFdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) SetCloseOnExec(fd);
  return fd;
#else
  (void)pid;
  return -1;
#endif
}

winsize ScreenSize() {
  winsize size{};
  size.ws_col = kCols;
  size.ws_row = kRows;
  return size;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string DescribeModes(const termios& t) {
  std::ostringstream out;
  out << std::hex << "iflag=" << t.c_iflag << " oflag=" << t.c_oflag << " cflag=" << t.c_cflag
      << " lflag=" << t.c_lflag << std::dec << " VMIN=" << int(t.c_cc[VMIN])
      << " VTIME=" << int(t.c_cc[VTIME]);
  return out.str();
}

// The child's environment: the test's own without BROGH_* and terminal settings,
// then the defaults, then what the test asked for.
std::vector<std::string> ChildEnvironment(const LaunchOptions& options) {
  std::vector<std::pair<std::string, std::string>> vars;
  for (char** env = environ; *env; ++env) {
    std::string_view entry(*env);
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    std::string name(entry.substr(0, eq));
    if (name.starts_with("BROGH_") || name == "TERM" || name == "LANG" || name.starts_with("LC_") ||
        name == "COLUMNS" || name == "LINES")
      continue;
    vars.emplace_back(name, std::string(entry.substr(eq + 1)));
  }
  vars.emplace_back("TERM", "xterm-256color");
  vars.emplace_back("LANG", "C.UTF-8");
  for (const auto& [name, value] : options.env) {
    std::erase_if(vars, [&](const auto& v) { return v.first == name; });
    vars.emplace_back(name, value);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

// In the forked child: only async-signal-safe calls from here to exec.
[[noreturn]] void ExecChild(int slave, const std::vector<int>& passFds, const std::string& workDir,
                            char* const argv[], char* const envp[]) {
  if (login_tty(slave) < 0) _exit(126);
  // Everything from the test process except the passed descriptors is closed.
  int next = 3;
  for (int fd : passFds) {
    if (fd > next) close_range(static_cast<unsigned>(next), static_cast<unsigned>(fd - 1), 0);
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    next = fd + 1;
  }
  close_range(static_cast<unsigned>(next), ~0U, 0);
  // Dispositions set to "ignore" and the signal mask survive exec: start clean.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!workDir.empty() && chdir(workDir.c_str()) < 0) _exit(126);
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

int DefaultTimeoutMs() {
  static const int timeout = [] {
    const char* value = std::getenv("BROGH_E2E_TIMEOUT_MS");
    int ms = value ? std::atoi(value) : 0;
    return ms > 0 ? ms : 15000;
  }();
  return timeout;
}

std::string AltKey(char letter) { return std::string("\x1b") + letter; }

std::ostream& operator<<(std::ostream& out, const Position& p) {
  return out << "(" << p.col << "," << p.row << ")";
}

std::ostream& operator<<(std::ostream& out, const CellColours& c) {
  return out << "{fg " << c.fg << ", bg " << c.bg << "}";
}

std::string BuildPath(const std::string& relative) {
  return std::string(BROGH_BUILD_DIR) + "/" + relative;
}

std::string SourcePath(const std::string& relative) {
  return std::string(BROGH_SOURCE_DIR) + "/" + relative;
}

// ---------------------------------------------------------------- VirtualScreen

VirtualScreen::VirtualScreen(int cols, int rows, Input input)
    : cols_(cols), rows_(rows), input_(input), dirty_(static_cast<size_t>(rows), false) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, OutputToSink, &replySink_);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks cb{};
    cb.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      return OnTermProp(prop, value, user);
    };
    cb.damage = [](VTermRect rect, void* user) {
      return OnDamage(rect.start_row, rect.end_row, user);
    };
    cb.moverect = [](VTermRect dest, VTermRect, void* user) {
      return OnDamage(dest.start_row, dest.end_row, user);
    };
    cb.sb_pushline = [](int width, const VTermScreenCell* cells, void* user) {
      return OnScrolledOff(width, cells, user);
    };
    return cb;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // No alternate screen: what a program drew stays readable after it switched back.
  vterm_screen_enable_altscreen(screen_, 0);
  vterm_screen_reset(screen_, 1);
}

VirtualScreen::~VirtualScreen() { vterm_free(vt_); }

int VirtualScreen::OnTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<VirtualScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE)
    self->cursorVisible_ = static_cast<VTermValue*>(value)->boolean != 0;
  return 1;
}

int VirtualScreen::OnDamage(int startRow, int endRow, void* user) {
  auto* self = static_cast<VirtualScreen*>(user);
  for (int r = std::max(startRow, 0); r < endRow && r < self->rows_; ++r)
    self->dirty_[static_cast<size_t>(r)] = true;
  return 1;
}

int VirtualScreen::OnScrolledOff(int width, const void* cells, void* user) {
  auto* self = static_cast<VirtualScreen*>(user);
  const auto* cell = static_cast<const VTermScreenCell*>(cells);
  std::u32string row;
  for (int c = 0; c < width; ++c)
    if (cell[c].chars[0] != static_cast<uint32_t>(-1))
      row += cell[c].chars[0] == 0 ? U' ' : static_cast<char32_t>(cell[c].chars[0]);
  self->scrolledOff_.push_back(std::move(row));
  return 1;
}

std::vector<std::u32string> VirtualScreen::TakeChangedRows() {
  std::vector<std::u32string> rows;
  for (int r = 0; r < rows_; ++r) {
    if (!dirty_[static_cast<size_t>(r)]) continue;
    dirty_[static_cast<size_t>(r)] = false;
    rows.push_back(RowCodepoints(r + 1));
  }
  for (auto& row : scrolledOff_) rows.push_back(std::move(row));
  scrolledOff_.clear();
  return rows;
}

void VirtualScreen::SetReplySink(std::function<void(std::string_view)> sink) {
  replySink_ = std::move(sink);
}

std::string VirtualScreen::TranslateCp437(std::string_view bytes) {
  static constexpr std::string_view kClear = "\x1b[2J";
  std::string out;
  out.reserve(bytes.size() + 16);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      AppendUtf8(out, kCp437High[b - 0x80]);
    } else {
      out += c;
    }
    if (c == kClear[static_cast<size_t>(clearMatch_)]) {
      if (++clearMatch_ == static_cast<int>(kClear.size())) {
        if (input_ == Input::Cp437) out += "\x1b[H";
        clearMatch_ = 0;
      }
    } else {
      clearMatch_ = c == '\x1b' ? 1 : 0;
    }
  }
  return out;
}

void VirtualScreen::Feed(std::string_view bytes) {
  if (input_ != Input::Utf8) {
    std::string translated = TranslateCp437(bytes);
    vterm_input_write(vt_, translated.data(), translated.size());
  } else {
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }
}

std::u32string VirtualScreen::RowCodepoints(int row) const {
  std::u32string out;
  for (int col = 1; col <= cols_; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide char
    out += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  }
  return out;
}

std::string VirtualScreen::Row(int row) const { return Text(1, row, cols_); }

std::string VirtualScreen::Text(int col, int row, int len) const {
  std::u32string cps = RowCodepoints(row);
  std::string out;
  for (int c = col; c < col + len && c <= static_cast<int>(cps.size()); ++c)
    AppendUtf8(out, cps[static_cast<size_t>(c - 1)]);
  return out;
}

std::optional<Position> VirtualScreen::Find(std::string_view text) const {
  std::u32string wanted = DecodeUtf8(text);
  for (int row = 1; row <= rows_; ++row) {
    size_t at = RowCodepoints(row).find(wanted);
    if (at != std::u32string::npos) return Position{static_cast<int>(at) + 1, row};
  }
  return std::nullopt;
}

std::string VirtualScreen::Dump() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    std::string line = Row(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += (row < 10 ? " " : "") + std::to_string(row) + "|" + line + "\n";
  }
  return out;
}

CellColours VirtualScreen::Colours(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  bool bold = cell.attrs.bold != 0;
  CellColours c{PcColour(cell.fg, true, bold), PcColour(cell.bg, false, false)};
  if (cell.attrs.reverse) std::swap(c.fg, c.bg);
  return c;
}

Position VirtualScreen::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return Position{pos.col + 1, pos.row + 1};
}

// ---------------------------------------------------------------- Channel

Channel::Channel(int fd, VirtualScreen::Input input) : fd_(fd), screen_(kCols, kRows, input) {
  LiveChannels().push_back(this);
  (void)kSigpipeIgnored;
  SetNonBlocking(fd_);
  SetCloseOnExec(fd_);
  // A real terminal answers the program's queries (a cursor position report, say).
  screen_.SetReplySink([this](std::string_view reply) {
    if (fd_ >= 0) WriteAll(fd_, reply);
  });
}

Channel::~Channel() {
  std::erase(LiveChannels(), this);
  CloseFd(fd_);
}

void Channel::CloseChannel() {
  CloseFd(fd_);
  eof_ = true;
}

void Channel::SendKeys(std::string_view keys) {
  Drain();  // what came before the keys belongs to the round before them
  ++KeysEpoch();
  if (fd_ < 0) return;
  if (!telnet_) {
    WriteAll(fd_, keys);
    return;
  }
  std::string escaped;
  for (char c : keys) {
    escaped += c;
    if (static_cast<unsigned char>(c) == 0xFF) escaped += c;
  }
  WriteAll(fd_, escaped);
}

size_t Channel::TypeAhead(std::string_view keys, int ms) {
  Drain();
  ++KeysEpoch();
  size_t sent = 0;
  int64_t end = NowMs() + ms;
  while (fd_ >= 0 && sent < keys.size() && NowMs() < end) {
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 5) > 0 && (p.revents & POLLOUT)) {
      ssize_t n = write(fd_, keys.data() + sent, keys.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
    }
    Drain();
  }
  return sent;
}

// Telnet (RFC 854): IAC IAC is a data byte 255; IAC WILL/WONT/DO/DONT take one
// option byte; IAC SB runs to IAC SE; any other IAC command is one byte.
std::string Channel::StripTelnet(std::string_view bytes) {
  constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;
  std::string data;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    switch (telnetState_) {
      case TelnetState::Data:
        if (b == kIac) {
          telnetState_ = TelnetState::Command;
        } else {
          data += c;
        }
        break;
      case TelnetState::Command:
        if (b == kIac) {
          data += c;
          telnetState_ = TelnetState::Data;
        } else if (b == kSb) {
          telnetState_ = TelnetState::Sub;
        } else if (b >= kWill && b <= kDont) {
          telnetState_ = TelnetState::Option;
        } else {
          telnetState_ = TelnetState::Data;
        }
        break;
      case TelnetState::Option:
        telnetState_ = TelnetState::Data;
        break;
      case TelnetState::Sub:
        if (b == kIac) telnetState_ = TelnetState::SubCommand;
        break;
      case TelnetState::SubCommand:
        telnetState_ = b == kSe ? TelnetState::Data : TelnetState::Sub;
        break;
    }
  }
  return data;
}

void Channel::Ingest(std::string_view raw) {
  transcript_.append(raw);
  std::string stripped;
  std::string_view bytes = raw;
  if (telnet_) {
    stripped = StripTelnet(raw);
    bytes = stripped;
  }
  // Feed up to each escape sequence and remember the rows every piece changed.
  while (!bytes.empty()) {
    size_t cut = bytes.find('\x1b', 1);
    std::string_view piece = bytes.substr(0, cut);
    screen_.Feed(piece);
    bytes.remove_prefix(piece.size());
    RememberChangedRows();
  }
}

void Channel::RememberChangedRows() {
  if (seenEpoch_ != KeysEpoch()) {
    seenRows_.clear();
    seenEpoch_ = KeysEpoch();
  }
  for (auto& row : screen_.TakeChangedRows()) {
    if (std::find(seenRows_.begin(), seenRows_.end(), row) == seenRows_.end())
      seenRows_.push_back(std::move(row));
  }
}

bool Channel::Seen(std::string_view text) const {
  if (screen_.Contains(text)) return true;
  if (seenEpoch_ != KeysEpoch()) return false;
  std::u32string wanted = DecodeUtf8(text);
  return std::any_of(seenRows_.begin(), seenRows_.end(), [&](const std::u32string& row) {
    return row.find(wanted) != std::u32string::npos;
  });
}

bool Channel::ReadAvailable() {
  bool got = false;
  char buf[16384];
  while (fd_ >= 0 && !eof_) {
    ssize_t r = read(fd_, buf, sizeof buf);
    if (r > 0) {
      Ingest(std::string_view(buf, static_cast<size_t>(r)));
      got = true;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    eof_ = true;  // end of file, or EIO once no one holds the pty's other side
  }
  return got;
}

// Every live channel is read while any one of them is waited for, as real terminals
// read all the time: a program whose other terminal went unread would fall behind on
// it and could lose the picture it draws there.
bool Channel::ReadOnce(int timeoutMs) {
  struct Watched {
    Channel* channel;
    bool extra;
  };
  std::vector<pollfd> fds;
  std::vector<Watched> watched;
  for (Channel* c : LiveChannels()) {
    if (c->fd_ >= 0 && !c->eof_) {
      fds.push_back(pollfd{c->fd_, POLLIN, 0});
      watched.push_back({c, false});
    }
    if (int extra = c->ExtraWaitFd(); extra >= 0) {
      fds.push_back(pollfd{extra, POLLIN, 0});
      watched.push_back({c, true});
    }
  }
  bool mine = std::any_of(watched.begin(), watched.end(),
                          [this](const Watched& w) { return w.channel == this; });
  if (!mine) return false;
  if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
  bool got = false;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    Channel* c = watched[i].channel;
    if (watched[i].extra) {
      c->OnExtraReady();
    } else if (c->ReadAvailable() && c == this) {
      got = true;
    }
  }
  return got;
}

bool Channel::Pump(int timeoutMs) { return ReadOnce(timeoutMs); }

void Channel::Drain() {
  while (ReadOnce(0)) {
  }
}

void Channel::DrainToEnd(int timeoutMs) {
  int64_t end = NowMs() + timeoutMs;
  while (fd_ >= 0 && !eof_) {
    int64_t left = end - NowMs();
    if (left <= 0) break;
    ReadOnce(static_cast<int>(left));
  }
}

bool Channel::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  int64_t end = NowMs() + timeoutMs;
  Drain();
  for (;;) {
    if (done()) return true;
    int64_t left = end - NowMs();
    if (left <= 0 || Ended()) {
      Drain();
      return done();
    }
    ReadOnce(static_cast<int>(left));
  }
}

bool Channel::WaitForText(std::string_view text, int timeoutMs) {
  return WaitUntil([&] { return Seen(text); }, timeoutMs);
}

// ---------------------------------------------------------------- TerminalSession

PtyPair OpenPty() {
  PtyPair pty;
  winsize size = ScreenSize();
  if (openpty(&pty.master, &pty.slave, nullptr, nullptr, &size) < 0) Fail("openpty");
  SetCloseOnExec(pty.slave);
  pty.slavePath = ptsname(pty.master);
  return pty;
}

TerminalSession::TerminalSession(const LaunchOptions& options)
    : TerminalSession(options, OpenPty()) {}

TerminalSession::TerminalSession(const LaunchOptions& options, PtyPair pty)
    : Channel(pty.master, options.input), slaveFd_(pty.slave) {
  tcgetattr(slaveFd_, &modesBefore_);

  std::vector<std::string> args{options.program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<int> passFds = options.passFds;
  std::sort(passFds.begin(), passFds.end());

  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) ExecChild(slaveFd_, passFds, options.workDir, argv.data(), envp.data());
  pidFd_ = PidFdOpen(pid_);
}

TerminalSession::~TerminalSession() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  CloseFd(pidFd_);
  CloseFd(slaveFd_);
}

void TerminalSession::CloseTerminal() { CloseChannel(); }

void TerminalSession::Signal(int signo) {
  if (!exited_) kill(pid_, signo);
}

void TerminalSession::Reap(int status) {
  exited_ = true;
  if (WIFEXITED(status)) {
    exitResult_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    exitResult_ = -WTERMSIG(status);
  }
  tcgetattr(slaveFd_, &modesAfter_);
  CloseFd(pidFd_);
  // With the last slave descriptor gone the master reads what is left, then EIO.
  CloseFd(slaveFd_);
  DrainToEnd(DefaultTimeoutMs());
}

void TerminalSession::OnExtraReady() {
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) Reap(status);
}

int TerminalSession::WaitForExit(int timeoutMs) {
  int64_t end = NowMs() + timeoutMs;
  while (!exited_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      Reap(status);
      break;
    }
    int64_t left = end - NowMs();
    if (left <= 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      exited_ = true;
      exitResult_ = kTimedOut;
      break;
    }
    if (pidFd_ >= 0) {
      Pump(static_cast<int>(left));
    } else if (!Pump(static_cast<int>(std::min<int64_t>(left, 50)))) {
      // Without a pidfd (kernels before 5.3) the exit is looked for every 50 ms.
      poll(nullptr, 0, static_cast<int>(std::min<int64_t>(left, 50)));
    }
  }
  return exitResult_;
}

bool TerminalSession::TerminalModesRestored() const {
  return exited_ && exitResult_ != kTimedOut && SameModes(modesBefore_, modesAfter_);
}

std::string TerminalSession::ModesReport() const {
  return "before: " + DescribeModes(modesBefore_) + "\nafter:  " + DescribeModes(modesAfter_);
}

bool TerminalSession::CursorShownAtEnd() const {
  const std::string& t = Transcript();
  size_t hidden = t.rfind("\x1b[?25l");
  if (hidden == std::string::npos) return true;
  size_t shown = t.rfind("\x1b[?25h");
  return shown != std::string::npos && shown > hidden;
}

// ---------------------------------------------------------------- CallerPty

CallerPty::CallerPty(VirtualScreen::Input input) : CallerPty(OpenPty(), input) {}

CallerPty::CallerPty(PtyPair pty, VirtualScreen::Input input)
    : Channel(pty.master, input), slavePath_(pty.slavePath), slaveFd_(pty.slave) {
  tcgetattr(slaveFd_, &modesBefore_);
}

CallerPty::~CallerPty() { CloseFd(slaveFd_); }

void CallerPty::HangUp() { CloseChannel(); }

bool CallerPty::ModesRestored() const {
  termios now{};
  if (slaveFd_ < 0 || tcgetattr(slaveFd_, &now) < 0) return false;
  return SameModes(modesBefore_, now);
}

// ---------------------------------------------------------------- CallerSocket

namespace {
std::pair<int, int> OpenSocketPair() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) < 0) Fail("socketpair");
  SetCloseOnExec(fds[1]);  // passed on explicitly, never by accident
  return {fds[0], fds[1]};
}
}  // namespace

CallerSocket::CallerSocket() : CallerSocket(OpenSocketPair()) {}

CallerSocket::CallerSocket(std::pair<int, int> ends)
    : Channel(ends.first, VirtualScreen::Input::Cp437), childFd_(ends.second) {
  SpeakTelnet();
}

CallerSocket::~CallerSocket() { CloseFd(childFd_); }

void CallerSocket::ReleaseChildFd() { CloseFd(childFd_); }

void CallerSocket::HangUp() { CloseChannel(); }

}  // namespace e2e
