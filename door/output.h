#pragma once
// Door output: every text the door or the game shows goes to both sides — the caller's
// terminal over the link (ANSI sequences for colours and cursor moves) and the local
// console — so the sysop sees what the caller sees. Pipe codes in a text ("|12")
// choose colours. Nothing is sent while Door.LocalOnly is set.

#include <cstdint>
#include <string>
#include <string_view>

void DoorWrite(std::string_view text);
void DoorWriteLn(std::string_view text);
void DoorNewLine();
void DoorWritePipe(std::string_view text);
void DoorWritePipeLn(std::string_view text);
void DoorSetColor(int fg);
void DoorSetBackground(int bg);
void DoorSetColors(int fg, int bg);
void DoorGotoXY(int x, int y);
void DoorClearScreen();
void DoorClearEol();
void DoorPause();

// The ANSI digit of a PC colour (0 black, 1 blue -> 4, 4 red -> 1, ...).
int AnsiDigit(int colour);
// The sequence DoorSetColor sends for `fg` on background `bg`.
std::string ForegroundSequence(int fg, int bg);
// The sequence DoorSetBackground sends for `bg` (0-7).
std::string BackgroundSequence(int bg);
// Sends bytes to the caller unless the door runs locally.
void DoorSend(std::string_view bytes);
