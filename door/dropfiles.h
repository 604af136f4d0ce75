#pragma once
// The drop-file formats (DOOR.SYS, DORINFOn.DEF, DOOR32.SYS), as pure parsers: the
// file's lines in, the fields out. Reading the file is the caller's business. A
// missing line reads as empty.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DropInfo {
  int16_t ComPort = 0;  // as read (COM1 is 1); the start-up subtracts one
  bool LocalOnly = true;
  uint16_t BitRate = 0;
  std::string UserName, FirstName, LastName, UserCity, UserPhone;
  int16_t SecurityLevel = 0;
  int16_t TimeLeftMinutes = 0;
  uint8_t Graphics = 1;
  // DOOR32.SYS only.
  std::string Alias;
  uint8_t Node = 0;          // 0: the file names none
  int Door32CommType = -1;   // 0 local, 1 serial, 2 telnet; -1 for the other formats
  int Door32Handle = -1;     // the descriptor the BBS left open for the door
};

// Minutes left: DOOR.SYS is capped at 999 here (line 19); DORINFO and DOOR32.SYS keep
// what the field says, and the start-up caps at its own limit.
DropInfo ParseDoorSys(const std::vector<std::string>& lines);
DropInfo ParseDorinfo(const std::vector<std::string>& lines);
DropInfo ParseDoor32Sys(const std::vector<std::string>& lines);

// A drop file's minutes-left field, read as a BBS means it: blanks around the number
// go, and a number past what the field holds (32767) is that largest value, never
// wrapped round to 0 or below. `number` is false for text that is no number ("60x",
// "1e3", empty); the minutes are 0 then.
struct DropMinutes {
  int16_t minutes = 0;
  bool number = false;
};
DropMinutes ReadDropMinutes(std::string_view text);

enum class DropFormat { DoorSys, Dorinfo, Door32 };

// The line that holds the caller's minutes left in each format; a file with fewer
// lines names no caller (the caller's name comes before it in all three).
size_t MinutesLine(DropFormat format);

// Why these lines of a drop file hold no caller the door can serve: too few lines for
// the caller's name and minutes, or minutes that are no number. Empty when they hold
// one. `fileName` names the file in the message, which fits on one screen line.
std::string CallerlessDropFile(DropFormat format, const std::vector<std::string>& lines,
                               const std::string& fileName);

// The rate of a DORINFO line 5 as text: "19200 BAUD,N,8,1" -> "19200"; without "BAUD"
// ("57600", "57600,N,8,1") the text before the first comma, trimmed.
std::string DorinfoRateText(const std::string& line);

// The lines of a text with CR LF or LF line ends, at most maxLines of them.
std::vector<std::string> SplitTextLines(std::string_view text, size_t maxLines = 1000);

// The lines of a text file as above, from the first 64 KiB of a plain file; empty
// when it cannot be opened or is no plain file (`opened` tells which).
std::vector<std::string> ReadTextLines(const std::string& path, bool* opened, size_t maxLines = 1000);
