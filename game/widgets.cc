#include "game/widgets.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text.h"
#include "platform/clock.h"
#include "platform/idle.h"

namespace {

// │ / ─ \ in code page 437, shown in turn.
constexpr std::array<std::string_view, 4> kSpinnerChars{"\xB3", "/", "\xC4", "\\"};

constexpr std::string_view kPressEnterPrompt = "|15Press |04<|12ENTER|04> |15To continue.";

bool IsYesKey(uint8_t key) { return key == '4' || key == 'D' || key == 'K' || key == 'Y'; }
bool IsNoKey(uint8_t key) { return key == '6' || key == 'C' || key == 'M' || key == 'N'; }

}  // namespace

void PressEnter() {
  int x = ConsoleCursorX(), y = ConsoleCursorY();
  std::string prompt = CenterText(kPressEnterPrompt);
  do {
    DoorGotoXY(x, y);
    DoorWritePipe(prompt);
  } while (SpinKey(40) != kEnter);
}

uint8_t SpinKey(uint8_t stepMs) {
  int x = ConsoleCursorX(), y = ConsoleCursorY();
  size_t index = 0;
  bool keyWaiting;
  do {
    DoorGotoXY(x, y);
    DoorWritePipe(kSpinnerChars[index]);
    // The frame's pause ends early when a key comes, so a key is answered at once.
    keyWaiting = DoorWaitForKey(MonotonicMs() + stepMs);
    DoorGotoXY(x, y);
    index = (index + 1) % kSpinnerChars.size();
  } while (!keyWaiting);
  return DoorReadKey();
}

uint8_t WaitKey() {
  // Blocks until a key comes: the pause between looks of the door's own polling
  // loop (1 ms in the os2 build) is a wait for input here.
  DoorWaitForKey(idle::kNever);
  return DoorReadKey();
}

bool YesNoToggle(std::string_view prompt, std::string_view yesText, std::string_view noText) {
  std::string line = "|09";
  line += prompt;
  line += yesText;
  DoorWritePipe(line);
  // Both options are drawn at the width of the wider one, so switching between texts
  // of different lengths leaves no tail of the other behind; with the equal widths
  // the game passes this is a plain back-up-and-redraw.
  const int width = std::max(VisibleLength(yesText), VisibleLength(noText));
  int shown = VisibleLength(yesText);
  bool result = true;
  bool chosen = false;
  uint8_t key;
  do {
    key = UpperKey(DoorReadKey());
    if (IsYesKey(key) || IsNoKey(key)) {
      result = IsYesKey(key);
      chosen = true;
    }
    if (!chosen) continue;
    std::string_view text = result ? yesText : noText;
    DoorWrite(std::string(static_cast<size_t>(shown), '\b'));
    DoorWritePipe(text);
    shown = VisibleLength(text);
    if (shown < width) {
      DoorWrite(std::string(static_cast<size_t>(width - shown), ' '));
      DoorWrite(std::string(static_cast<size_t>(width - shown), '\b'));
    }
  } while (key != kEnter);
  DoorNewLine();
  return result;
}

uint8_t UpperKey(uint8_t key) {
  return (key >= 'a' && key <= 'z') ? static_cast<uint8_t>(key - 'a' + 'A') : key;
}

std::string TwoDigits(uint16_t n) {
  std::string text = WordToText(n);
  return text.size() == 1 ? "0" + text : text;
}
