#include "console/console.h"

#include <deque>
#include <mutex>

#include "console/attach.h"
#include "console/terminal.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/programend.h"
#include "platform/signals.h"
#include "platform/syslog.h"

namespace {
struct ConsoleData {
  ScreenModel screen;
  std::deque<uint8_t> keys;
  std::unique_ptr<ConsoleTerminal> terminal;
  bool testKeyboard = false;  // keys injected by a test stand for a keyboard
  bool keyboardRequired = false;
  // The terminal came through the console socket after the start: when it goes the
  // console is headless again, and the run goes on.
  bool attached = false;
};

ConsoleData& C() {
  static ConsoleData data;
  return data;
}

void Detach() {
  auto& c = C();
  LogVisit("the sysop's console detached");
  c.terminal.reset();
  c.attached = false;
  idle::Watch(idle::Source::Keyboard, -1);
}

void PullKeys() {
  auto& c = C();
  if (!c.terminal) return;
  c.terminal->ReadKeys(c.keys);
  // An attached sysop who left (detached, closed the terminal, was killed): the
  // console goes back to headless and the caller's visit goes on.
  if (c.attached && c.terminal->KeyFd() < 0) return Detach();
  // A terminal that has gone away stops being watched, so no wait spins on it.
  idle::Watch(idle::Source::Keyboard, c.terminal->KeyFd());
}

// When the key decoder holds a lone Esc, the moment the pause after it makes it a key.
int64_t KeyboardDeadline() {
  auto& c = C();
  int ms = c.terminal ? c.terminal->KeyWaitTimeoutMs() : -1;
  return ms < 0 ? idle::kNever : MonotonicMs() + ms;
}

// The console had a terminal and it is gone: no local key can come any more.
bool TerminalGone() {
  auto& c = C();
  return c.terminal && c.terminal->KeyFd() < 0;
}

[[noreturn]] void EndWithoutKeyboard(const char* why) {
  ConsoleWriteLn("");
  ConsoleWriteLn(why);
  ReportToSysop(why);
  EndProgram(1);
}
}  // namespace

void ConsoleStart(const ConsoleOptions& options) {
  auto& c = C();
  c.terminal = ConsoleTerminal::Open(options);
  idle::Watch(idle::Source::Keyboard, c.terminal ? c.terminal->KeyFd() : -1);
  idle::SetKeyboardDeadline(KeyboardDeadline);
  idle::AddFlushHook(ConsoleRefresh);
  ConsoleRefresh();
}

void ConsoleStop() {
  auto& c = C();
  ConsoleWithdrawSocket();
  ConsoleRefresh();
  c.terminal.reset();
  c.attached = false;
  idle::Watch(idle::Source::Keyboard, -1);
}

bool ConsoleHasTerminal() { return C().terminal != nullptr; }

bool ConsoleAttach(int fd) {
  auto& c = C();
  if (c.terminal) return false;
  c.terminal = ConsoleTerminal::OverSocket(fd);
  c.attached = true;
  idle::Watch(idle::Source::Keyboard, fd);
  return true;
}

bool ConsoleAttached() { return C().attached; }

void ConsoleRefresh() {
  // Waits run the refresh as a flush hook, and the os2 door's status thread waits
  // too: one frame at a time keeps the mirror's idea of the terminal true.
  static std::mutex drawing;
  std::lock_guard<std::mutex> lock(drawing);
  auto& c = C();
  int beeps = c.screen.TakeBeeps();
  if (!c.terminal) return;
  c.terminal->Render(c.screen);
  if (beeps > 0) c.terminal->Bell();
}

void ConsoleSetWindow(int x1, int y1, int x2, int y2) { C().screen.SetWindow(x1, y1, x2, y2); }
void ConsoleClear() { C().screen.Clear(); }
void ConsoleClearEol() { C().screen.ClearEol(); }
void ConsoleGotoXY(int col, int row) { C().screen.GotoXY(col, row); }
int ConsoleCursorX() { return C().screen.CursorX(); }
int ConsoleCursorY() { return C().screen.CursorY(); }
void ConsoleSetFg(int fg) { C().screen.SetFg(fg); }
void ConsoleSetBg(int bg) { C().screen.SetBg(bg); }
uint8_t ConsoleAttr() { return C().screen.Attr(); }
void ConsoleSetAttr(uint8_t attr) { C().screen.SetAttr(attr); }
void ConsoleWrite(std::string_view text) { C().screen.Write(text); }

void ConsoleWriteLn(std::string_view text) {
  C().screen.Write(text);
  C().screen.Write("\r\n");
}

// The new row is blanks in black, not NULs: the chat reads rows back and sends them
// to the caller again, and a NUL moves neither the caller's cursor nor this screen's.
void ConsoleScrollUp() { C().screen.ScrollUp(0); }
void ConsoleScrollDown() { C().screen.ScrollDown(0); }

bool ConsoleKeyWaiting() {
  auto& c = C();
  if (c.keys.empty()) PullKeys();
  if (c.keys.empty() && c.keyboardRequired && TerminalGone())
    EndWithoutKeyboard("The sysop's terminal has gone away: the program ends.");
  return !c.keys.empty();
}

bool ConsoleKeyQueued() { return !C().keys.empty(); }

bool ConsoleHasKeyboard() { return C().terminal != nullptr || C().testKeyboard; }

void ConsoleRequireKeyboard(bool required) { C().keyboardRequired = required; }

uint8_t ConsoleReadKey() {
  auto& c = C();
  while (!ConsoleKeyWaiting()) {
    // Waiting on would hang the program for good: no key can ever come.
    if (!ConsoleHasKeyboard())
      EndWithoutKeyboard("No sysop terminal to read keys from (set BROGH_CONSOLE to one): the program ends.");
    if (TerminalGone()) EndWithoutKeyboard("The sysop's terminal has gone away: the program ends.");
    if (HangupSignalled()) EndWithoutKeyboard("Hang-up signal: the program ends.");
    idle::WaitUntil(idle::kNever);  // the keyboard's own deadline is part of every wait
  }
  uint8_t key = c.keys.front();
  c.keys.pop_front();
  return key;
}

std::string ConsoleReadLine() {
  std::string line;
  for (;;) {
    uint8_t key = ConsoleReadKey();
    if (key == 13) break;
    if (key == 0) {  // an extended key: its scan code follows and is not text
      ConsoleReadKey();
      continue;
    }
    if (key == 8 || key == 127) {
      if (!line.empty()) {
        line.pop_back();
        ConsoleWrite("\b \b");
      }
      continue;
    }
    if (key < 32 || line.size() >= 255) continue;
    line += static_cast<char>(key);
    ConsoleWrite(std::string_view(reinterpret_cast<const char*>(&key), 1));
  }
  ConsoleWriteLn("");
  return line;
}

void ConsoleDelay(int ms) { idle::Sleep(ms); }

// The PC speaker has no stand-in: tones are silent.
void ConsoleSound(int) {}
void ConsoleNoSound() {}

void ScreenWriteAt(int col, int row, std::string_view text, int fg, int bg) {
  C().screen.WriteAt(col, row, text, static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4)));
}

std::string ConsoleReadRow(int row) {
  std::string cells;
  for (int col = 1; col <= kScreenCols; ++col) {
    const Cell& cell = C().screen.At(col, row);
    cells += static_cast<char>(cell.ch);
    cells += static_cast<char>(cell.attr);
  }
  return cells;
}

// The cursor is shown by the mirror at every refresh; nothing else to restore here.
void RestoreCursor() {}

ScreenModel& ConsoleScreen() { return C().screen; }

void ConsoleInjectKeys(std::string_view keys) {
  C().testKeyboard = true;
  for (char k : keys) C().keys.push_back(static_cast<uint8_t>(k));
}

void ConsoleResetForTest() {
  auto& c = C();
  ConsoleWithdrawSocket();
  c.terminal.reset();
  c.attached = false;
  c.keys.clear();
  c.testKeyboard = false;
  c.keyboardRequired = false;
  c.screen = ScreenModel{};
}
