#pragma once
// Rewriting the word file. The game appends words to words.dat while callers play,
// so a rewrite never trusts what the editor read earlier: under the shared-files lock
// it reads the file as it is now, applies the sysop's decisions to the records that
// were shown, keeps everything else (records appended meanwhile, a torn tail) byte
// for byte, stages the result in TEMP.$$$ and renames it over the word file. The
// sysop's keys are never waited for while the lock is held.

#include <cstdint>
#include <vector>

#include "game/wordfile.h"

// The sysop's decision on one record, together with the record as it was shown.
struct RecordDecision {
  enum Action { Keep, Replace, Delete };
  WordRecord shown;
  Action action = Keep;
  WordRecord replacement;  // for Replace
};

// Decisions on consecutive records from position `first` on.
struct WordEdits {
  int32_t first = 0;
  std::vector<RecordDecision> decisions;
};

// Applies the edits and replaces the word file. Returns false, writing nothing, when
// the records shown are no longer where they were (another editor changed the file).
bool RewriteWordFile(const WordEdits& edits);

// Puts TEMP.$$$ in place of the word file in one atomic rename, so the word file is
// whole, old or new, at every instant. The caller holds the shared-files lock.
// A failure ends the program with a run-time error; the word file is then unchanged.
void ReplaceWordFile();

// TEMP.$$$ under the name it has in the directory (the game calls it temp.$$$).
std::string EditorTempFileName();
