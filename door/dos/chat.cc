// The sysop chat: both sides type into the same screen, every key echoed to both. With
// a caller connected the sysop types in light blue and the caller in light red. A word
// that reaches the right edge moves to the next line when it is short enough.
#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"
#include "door/status.h"

namespace {

constexpr int kSysopColour = 9, kCallerColour = 12;
constexpr int kWrapAfterColumn = 78;
constexpr size_t kLongestWrappedWord = 20;

struct ChatLine {
  int wrapCol = 0;   // cursor column after the last blank on this line; 0: none yet
  std::string word;  // the characters typed since that blank
};

void Echo(uint8_t key) {
  char c = static_cast<char>(key);
  DoorWrite(std::string_view(&c, 1));
}

void TrackWord(ChatLine& line, uint8_t key) {
  if (key == kBackspace) {
    DoorWrite(" \b");  // with the echoed BS this erases one character
    if (!line.word.empty()) line.word.pop_back();
  }
  if (key == kEnter) {
    DoorWrite("\n");
    line.wrapCol = 0;
    line.word.clear();
  }
  if (key != ' ' && key != kBackspace && key != kEnter && line.word.size() < 255)
    line.word += static_cast<char>(key);
  if (key == ' ') {
    line.wrapCol = ConsoleCursorX();
    line.word.clear();
  }
}

// A word longer than kLongestWrappedWord runs on past the edge.
void WrapWord(ChatLine& line) {
  if (ConsoleCursorX() <= kWrapAfterColumn || line.word.empty() || line.word.size() > kLongestWrappedWord) return;
  if (line.wrapCol == 0) {
    DoorNewLine();
    line.word.clear();
    return;
  }
  while (ConsoleCursorX() > line.wrapCol) DoorWrite("\b \b");
  DoorNewLine();
  DoorWrite(line.word);
}

}  // namespace

void SysopChat() {
  DoorSetBackground(0);
  DoorNewLine();
  DoorWritePipeLn("|01[|09You are now in CHAT, ALT-C quits|01]");
  DoorSetColor(kSysopColour);

  bool lastRemote = false;
  ChatLine line;
  while (!Door.EndChat) {
    uint8_t key = DoorReadKey();
    if (key == kEscape || Door.EndChat) break;
    if (Door.RemoteKey != lastRemote) DoorSetColor(Door.RemoteKey == Door.LocalOnly ? kSysopColour : kCallerColour);
    lastRemote = Door.RemoteKey;
    Echo(key);
    TrackWord(line, key);
    WrapWord(line);
  }
  Door.EndChat = false;
  if (!line.word.empty()) DoorNewLine();
  DoorWritePipeLn("|13Chat with ya later..");
}
