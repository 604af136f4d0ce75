// The sysop chat: both sides type into the same screen, every key echoed to both, the
// sysop in light blue and the caller in light red. A word that reaches the right edge
// moves to the next line when it is short enough. What each door revision does its
// own way (the wrap column, long words, the colours, the ending) is in chat_rules.h.
#include <string>

#include "console/console.h"
#include "door/chat_rules.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"
#include "door/status.h"

namespace {

constexpr int kWrapAfterColumn = 78;
constexpr size_t kLongestWrappedWord = 20;

struct ChatLine {
  int wrapCol = 0;   // where a wrapped word leaves this line (chat_rules.h); 0: no blank yet
  std::string word;  // the characters typed since the last blank
};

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

void TakeKey(ChatLine& line, uint8_t key) {
  if (key == kBackspace) {
    DoorWrite("\b \b");
    if (!line.word.empty()) line.word.pop_back();
    if (kChatRules.backspaceWraps) WrapWord(line);
  } else if (key == kEnter) {
    DoorWrite("\r\n");
    line.wrapCol = 0;
    line.word.clear();
  } else if (key == ' ') {
    if (!kChatRules.wrapColumnAfterBlank) line.wrapCol = ConsoleCursorX();
    DoorWrite(" ");
    if (kChatRules.wrapColumnAfterBlank) line.wrapCol = ConsoleCursorX();
    line.word.clear();
  } else {
    if (line.word.size() >= kChatRules.longestWord && kChatRules.longWordStartsAnew) {
      line.word.clear();
      line.wrapCol = ConsoleCursorX();
    }
    char c = static_cast<char>(key);
    if (line.word.size() < kChatRules.longestWord) line.word += c;
    DoorWrite(std::string_view(&c, 1));
    WrapWord(line);
  }
}

}  // namespace

void SysopChat() {
  std::function<void()> afterFarewell = KeepScreenForChat();
  DoorSetBackground(0);
  DoorNewLine();
  DoorWritePipeLn("|01[|09You are now in CHAT, ALT-C quits|01]");
  DoorSetColor(kChatSysopColour);

  ChatTypist typist;
  ChatLine line;
  while (!Door.EndChat) {
    uint8_t key = DoorReadKey();
    if (Door.EndChat) break;
    ShowChatTypist(typist, key);
    if (key == kEscape) break;
    TakeKey(line, key);
  }
  Door.EndChat = false;
  if (!line.word.empty()) DoorNewLine();
  DoorWritePipeLn(kChatRules.farewell);
  if (afterFarewell) afterFarewell();
}
