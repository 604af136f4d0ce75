#pragma once
// The editor's run-wide state: one instance, `Editor`, for the whole run of vorblan.

#include <cstdint>

#include "game/wordfile.h"

struct EditorState {
  // The main loop ends once it is set (Esc at the menu, a missing word file). The
  // listing's Esc sets it too, and the listing clears it again before it returns.
  bool QuitRequested = false;
  // Set by the listing prompt once the page on screen has been answered.
  bool PageDone = false;
  // Position of the next record the listing shows, from 0. Wider than the 16 bits
  // of the DOS editor, so word files of more than 32767 records list correctly.
  int32_t ListNumber = 0;
  // Window row (3 to 17) where the listing writes its next entry.
  int ListRow = 3;
  // The record being shown or edited.
  WordRecord CurrentWord;
  // The word file while the listing or an edit has it open.
  ::WordFile WordFile;
};

extern EditorState Editor;
