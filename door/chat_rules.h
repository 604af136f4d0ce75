#pragma once
// What each door revision does its own way in the sysop chat (door/dos/chat.cc,
// door/os2/chat.cc); the chat itself is door/chat.cc.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

inline constexpr int kChatSysopColour = 9, kChatCallerColour = 12;

struct ChatRules {
  std::string_view farewell;  // the pipe-coded line the chat ends with
  // The wrap column is the cursor's after the blank (dos) or before it (os2).
  bool wrapColumnAfterBlank;
  // A word of this many characters stops growing (dos) or ends, the next character
  // beginning a new word at the cursor (os2).
  size_t longestWord;
  bool longWordStartsAnew;
  // A Backspace may wrap the word too (dos), or only a character does (os2).
  bool backspaceWraps;
};
extern const ChatRules kChatRules;

// Sets the typist's colour for a key (Door.RemoteKey tells whose it is); the state is
// kept between keys. Called for every key but the one that ends the chat by EndChat.
struct ChatTypist {
  bool lastRemote = false;
};
void ShowChatTypist(ChatTypist& typist, uint8_t key);

// Called as the chat opens; what it returns is run after the farewell (the os2 door
// draws the caller's line again), or is empty.
std::function<void()> KeepScreenForChat();
