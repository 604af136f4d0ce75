#pragma once
// What each door revision does its own way in the local ANSI interpreter
// (door/dos/ansilocal.cc, door/os2/ansilocal.cc); the interpreter itself, with every
// sequence both revisions read alike, is door/ansilocal.cc.

#include <string>
#include <string_view>

#include "door/text.h"

struct LocalAnsiRules {
  std::string_view finals;         // the bytes that end a control sequence
  std::string_view dropsSequence;  // bytes that end a control sequence without effect
  bool escRestartsSequence;        // ESC inside ESC "[" starts a new sequence (else it is collected)
  bool rowZeroHomes;               // ESC "[0;nH" goes to the top left (else row 0 counts as 1)
  bool coloursAreTheDoors;         // ESC "[...m" sets the door's current colours too
};
extern const LocalAnsiRules kLocalAnsiRules;

// A window-relative cursor move: dropped when it would leave the window (dos) or
// clamped into it (os2).
void AnsiMoveTo(int col, int row);
// How far ESC "[nA" (B, C, D) moves for the parameter n; 0: not at all.
int AnsiMoveCount(char final, int n);
void AnsiTab();
// ESC "[J" / "[0J" (mode 0, below) and ESC "[1J" (mode 1, above).
void AnsiEraseDisplay(int mode);
// ESC "[" top ";" bottom "r".
void AnsiScrollRegion(const std::string& params);
// An escape only the revision knows (the byte after a lone ESC). Returns true when the
// escape goes on (a character-set designation waits for its byte).
bool RunRevisionEscape(char c);
// A control sequence only the revision acts on.
void RunRevisionControl(char final, const std::string& params);
// A byte shown as nothing at all.
bool AnsiIgnores(char c);

inline int AnsiValue(std::string_view text) { return TextToInt(text).value; }
inline int AnsiAtLeastOne(int n) { return n < 1 ? 1 : n; }
// The door's text window ends at row 24; row 25 is the status line.
inline constexpr int kAnsiTextBottom = 24;
