// The dos door's chat: the wrap column is taken after the blank, a word stops growing
// at 255 characters, a Backspace may wrap the word, and the colour is set only when
// the other side starts typing.
#include "door/chat_rules.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"

const ChatRules kChatRules = {"|13Chat with ya later..", true, 255, false, true};

void ShowChatTypist(ChatTypist& typist, uint8_t key) {
  if (key == kEscape) return;
  if (Door.RemoteKey != typist.lastRemote)
    DoorSetColor(Door.RemoteKey == Door.LocalOnly ? kChatSysopColour : kChatCallerColour);
  typist.lastRemote = Door.RemoteKey;
}

std::function<void()> KeepScreenForChat() { return {}; }
