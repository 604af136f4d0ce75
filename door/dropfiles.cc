// The BBS's drop files. All formats are plain text, one value per line; a line that
// is missing reads as empty and a number that does not convert reads as 0. The
// start-up refuses a file whose caller's minutes are missing or no number.
#include "door/dropfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "door/doorstate.h"
#include "door/text.h"
#include "platform/files.h"
#include "platform/programend.h"

namespace {

// Line n (1-based) of the file, or empty when the file is shorter.
const std::string& Line(const std::vector<std::string>& lines, size_t n) {
  static const std::string empty;
  return n <= lines.size() ? lines[n - 1] : empty;
}

// TextToInt's value, 0 when the text is not a number.
int32_t Number(std::string_view text) { return TextToInt(text).value; }

// DORINFO's numeric lines lose one leading blank and every trailing blank.
std::string TrimDorinfoNumber(std::string text) {
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return TrimRight(text);
}

// "COM1:" -> 1: the first three characters go, then the second remaining one (the
// colon), so a one-digit port converts and COM10: and above do not.
int16_t DoorSysComPort(std::string line) {
  line.erase(0, std::min<size_t>(3, line.size()));
  if (line.size() >= 2) line.erase(1, 1);
  return static_cast<int16_t>(Number(line));
}


// "John Smith" -> JOHN, SMITH; further words run together into the last name.
void SplitFullName(const std::string& name, DropInfo& info) {
  size_t blank = name.find(' ');
  info.FirstName = UpperCase(name.substr(0, blank));
  info.LastName.clear();
  if (blank == std::string::npos) return;
  for (char c : name.substr(blank + 1))
    if (c != ' ') info.LastName += c;
  info.LastName = UpperCase(info.LastName);
}

constexpr int32_t kMinutesFieldMax = 32767;  // TimeLeftMinutes is 16 bits

int Digit(char c, int base) {
  int digit = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                       : base;
  return digit < base ? digit : -1;
}

// A quoted field in a message: enough of it to recognise.
std::string Shown(const std::string& text) {
  constexpr size_t kShown = 20;
  return "\"" + text.substr(0, kShown) + (text.size() > kShown ? "...\"" : "\"");
}

// DOOR32.SYS emulation: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 "max graphics". Avatar
// and max-graphics terminals show ANSI; anything unknown gets plain text.
uint8_t Door32Graphics(int32_t emulation) {
  switch (emulation) {
    case 1: case 2: case 4: return 3;
    case 3: return 5;
    default: return 1;
  }
}

uint8_t DorinfoGraphics(int32_t value) {
  switch (value) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 5;
    default: return static_cast<uint8_t>(value);
  }
}

}  // namespace

// The door's number rule (an optional sign, then decimal digits or "$" and hexadecimal
// digits), with blanks on both sides, and any length: the value stops at the largest
// the field holds.
DropMinutes ReadDropMinutes(std::string_view text) {
  std::string trimmed = TrimBoth(text);
  std::string_view rest = trimmed;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  int base = 10;
  if (!rest.empty() && rest[0] == '$') {
    base = 16;
    rest.remove_prefix(1);
  }
  if (rest.empty()) return {};
  int32_t value = 0;
  for (char c : rest) {
    int digit = Digit(c, base);
    if (digit < 0) return {};
    value = std::min(value * base + digit, kMinutesFieldMax + 1);
  }
  value = negative ? std::max(-value, -kMinutesFieldMax - 1) : std::min(value, kMinutesFieldMax);
  return {static_cast<int16_t>(value), true};
}

size_t MinutesLine(DropFormat format) {
  switch (format) {
    case DropFormat::DoorSys: return 19;
    case DropFormat::Dorinfo: return 12;
    case DropFormat::Door32: return 9;
  }
  return 0;
}

std::string CallerlessDropFile(DropFormat format, const std::vector<std::string>& lines,
                               const std::string& fileName) {
  size_t needed = MinutesLine(format);
  if (lines.size() < needed)
    return "HEY! " + fileName + " holds no caller: it has " + std::to_string(lines.size()) +
           (lines.size() == 1 ? " line" : " lines") + " of the " + std::to_string(needed) + " it needs!";
  const std::string& minutes = Line(lines, needed);
  if (!ReadDropMinutes(minutes).number)
    return "HEY! " + fileName + " line " + std::to_string(needed) + " (minutes left) is no number: " + Shown(minutes) +
           "!";
  return "";
}

// "19200 BAUD,N,8,1" -> "19200": the text up to two places before "BAUD", less one
// leading blank. Without "BAUD" (ENiGMA writes "57600", others "57600,N,8,1") the
// text before the first comma, trimmed.
std::string DorinfoRateText(const std::string& line) {
  std::string upper = UpperCase(line);
  size_t baud = upper.find("BAUD");
  if (baud == std::string::npos) return TrimBoth(upper.substr(0, upper.find(',')));
  std::string rate;
  if (baud >= 2) rate = upper.substr(0, baud - 1);
  if (!rate.empty() && rate[0] == ' ') rate.erase(0, 1);
  return rate;
}

DropInfo ParseDoorSys(const std::vector<std::string>& lines) {
  DropInfo info;
  info.ComPort = DoorSysComPort(Line(lines, 1));
  info.LocalOnly = info.ComPort == 0;
  info.BitRate = static_cast<uint16_t>(Number(Line(lines, 5)));

  const std::string& name = Line(lines, 10);
  info.UserName = name;
  SplitFullName(name, info);

  info.UserCity = Line(lines, 11);
  info.UserPhone = Line(lines, 12);
  info.SecurityLevel = static_cast<int16_t>(Number(Line(lines, 15)));
  int16_t minutes = ReadDropMinutes(Line(lines, 19)).minutes;
  info.TimeLeftMinutes = minutes > 999 ? 999 : minutes;
  const std::string& graphics = Line(lines, 20);
  info.Graphics = graphics == "GR" ? 3 : graphics == "RIP" ? 5 : 1;
  return info;
}

DropInfo ParseDorinfo(const std::vector<std::string>& lines) {
  DropInfo info;
  info.LocalOnly = false;  // the file names a caller unless its lines say local

  const std::string& port = Line(lines, 4);
  info.ComPort = port.size() >= 4 ? static_cast<int16_t>(Number(port.substr(3, 1))) : 0;
  if (info.ComPort == 0) info.LocalOnly = true;

  std::string rate = DorinfoRateText(Line(lines, 5));
  info.BitRate = static_cast<uint16_t>(Number(rate));
  if (rate == "LOCA" || rate == "LOCAL" || info.BitRate == 0) info.LocalOnly = true;

  info.FirstName = Line(lines, 7);
  info.LastName = Line(lines, 8);
  info.UserCity = Line(lines, 9);
  info.Graphics = DorinfoGraphics(Number(TrimDorinfoNumber(Line(lines, 10))));
  info.SecurityLevel = static_cast<int16_t>(Number(TrimDorinfoNumber(Line(lines, 11))));
  info.TimeLeftMinutes = ReadDropMinutes(Line(lines, 12)).minutes;

  info.UserName = info.LastName.empty() ? info.FirstName : info.FirstName + " " + info.LastName;
  info.UserName = Cut255(info.UserName);
  info.FirstName = UpperCase(info.FirstName);
  info.LastName = UpperCase(info.LastName);
  return info;
}

// DOOR32.SYS: comm type, handle, rate, BBS name, user record, real name, alias,
// security level, minutes left, emulation, node.
DropInfo ParseDoor32Sys(const std::vector<std::string>& lines) {
  DropInfo info;
  TextNumber type = TextToInt(TrimBoth(Line(lines, 1)));
  info.Door32CommType = type.ok && type.value >= 0 && type.value <= 2 ? type.value : 0;
  TextNumber handle = TextToInt(TrimBoth(Line(lines, 2)));
  info.Door32Handle = handle.ok && handle.value >= 0 ? handle.value : -1;
  info.LocalOnly = info.Door32CommType == 0;
  info.ComPort = info.LocalOnly ? 0 : 1;
  info.BitRate = static_cast<uint16_t>(Number(TrimBoth(Line(lines, 3))));

  info.Alias = TrimBoth(Line(lines, 7));
  std::string name = TrimBoth(Line(lines, 6));
  if (name.empty()) name = info.Alias;
  info.UserName = name;
  SplitFullName(name, info);

  info.SecurityLevel = static_cast<int16_t>(Number(TrimBoth(Line(lines, 8))));
  info.TimeLeftMinutes = ReadDropMinutes(Line(lines, 9)).minutes;
  info.Graphics = Door32Graphics(Number(TrimBoth(Line(lines, 10))));
  int32_t node = Number(TrimBoth(Line(lines, 11)));
  info.Node = static_cast<uint8_t>(node > 0 && node <= 255 ? node : 0);
  return info;
}

// Lines end in LF or CR LF; a Ctrl-Z ends the text as it does in a DOS text file;
// a line longer than a text holds is cut.
std::vector<std::string> SplitTextLines(std::string_view text, size_t maxLines) {
  std::vector<std::string> lines;
  text = text.substr(0, text.find('\x1a'));
  while (!text.empty() && lines.size() < maxLines) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(Cut255(std::string(line.substr(0, 256))));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// Only a plain file is read, and only its first 64 KiB: a FIFO, a device or a
// directory counts as a file that cannot be opened.
std::vector<std::string> ReadTextLines(const std::string& path, bool* opened, size_t maxLines) {
  if (opened) *opened = false;
  SmallFile file = ReadSmallFile(path);
  if (file.status == SmallFileStatus::ReadFailed) FailFileError(file.error);
  if (file.status != SmallFileStatus::Read) return {};
  if (opened) *opened = true;
  return SplitTextLines(file.bytes, maxLines);
}
