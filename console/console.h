#pragma once
// The local console of both programs: the sysop's screen and keyboard. The screen is
// the in-memory model of screen.h; when the sysop has a terminal it is mirrored there
// (code page 437 as Unicode, colours as ANSI colours, only what changed redrawn) and
// keys come from it in raw mode, turned into the PC keyboard's codes: an ordinary key
// as its byte, an extended key as 0 followed by its scan code. Without a terminal the
// console is headless: the screen is kept, no keys arrive, nothing is written.
// The console never writes to the caller's link.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/screen.h"

struct ConsoleOptions {
  // Terminal for the console: "" chooses the process's own terminal when standard
  // input and output are one and not the caller's link; "none" runs headless;
  // anything else is a terminal device to open (another pty, to watch a node).
  std::string terminal;
  // Standard input and output carry the caller (the link is stdio): never use them.
  bool stdioIsLink = false;
  // Whether a terminal open on the descriptor is the caller's channel itself (a
  // BROGH_CONSOLE that names it by mistake): the console then stays headless.
  std::function<bool(int fd)> isCallerLink = nullptr;
};

// Starts the console (raw mode and a full redraw when there is a terminal).
void ConsoleStart(const ConsoleOptions& options);
// Leaves the sysop's terminal as it was found: modes restored, cursor shown.
void ConsoleStop();
bool ConsoleHasTerminal();

// A sysop's terminal arriving late, through the console socket (see attach.h): the
// console mirrors onto the connection from now on (the whole screen at the next
// refresh) and reads the sysop's keys from it. Takes the descriptor; false (and the
// descriptor left to the caller) when the console has a terminal already. When the
// connection ends the console is headless again.
bool ConsoleAttach(int fd);
// The terminal is one that attached (and has not left yet).
bool ConsoleAttached();

void ConsoleSetWindow(int x1, int y1, int x2, int y2);
void ConsoleClear();
void ConsoleClearEol();
void ConsoleGotoXY(int col, int row);
int ConsoleCursorX();
int ConsoleCursorY();
void ConsoleSetFg(int fg);
void ConsoleSetBg(int bg);
uint8_t ConsoleAttr();
void ConsoleSetAttr(uint8_t attr);
void ConsoleWrite(std::string_view text);
void ConsoleWriteLn(std::string_view text);
void ConsoleScrollUp();
void ConsoleScrollDown();

// Echoed line input of up to 255 characters; Backspace erases, Enter ends.
std::string ConsoleReadLine();

bool ConsoleKeyWaiting();
// A key already taken in from the sysop's terminal (the terminal is not asked).
bool ConsoleKeyQueued();
// Waits for a key (blocking in poll, never spinning). Where no key can ever come (no
// terminal, the terminal went away, or a hang-up signal) the program ends with exit
// code 1 and a report to the sysop instead of waiting for ever.
uint8_t ConsoleReadKey();

// Keys can come from the sysop: there is a terminal (or a test feeds keys).
bool ConsoleHasKeyboard();
// The run cannot go on without the sysop's keyboard (local mode, the editor): from now
// on a terminal that goes away ends the program with exit code 1 and a report.
void ConsoleRequireKeyboard(bool required);

void ConsoleDelay(int ms);
void ConsoleSound(int hz);
void ConsoleNoSound();

void ScreenWriteAt(int col, int row, std::string_view text, int fg, int bg);
std::string ConsoleReadRow(int row);
void RestoreCursor();

// Draws what changed on the sysop's terminal (runs before every wait).
void ConsoleRefresh();

// The screen model itself, for tests and for the row reads of the chat.
ScreenModel& ConsoleScreen();

// Tests: queue keys as if typed on the local keyboard (0 + scan code for extended keys).
void ConsoleInjectKeys(std::string_view keys);
// Tests: a fresh headless console.
void ConsoleResetForTest();
