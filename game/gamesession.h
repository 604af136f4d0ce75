#pragma once
// The game's run-wide state and its configuration lines.

#include <cstdint>
#include <string>

#include "game/scorefile.h"

// Lines 6 to 8 of "brogh.cfg".
struct GameConfig {
  bool AddWordEnabled = false;  // line 6 reads exactly "TRUE"
  int16_t PlaysPerDay = 0;      // line 7; -1 no limit
  std::string LogPath;          // line 8, at most 79 characters; "NONE" switches the log off
};

struct GameSession {
  bool QuitRequested = false;
  bool PlayAgain = true;
  int16_t PlaysLeft = 0;
  GameConfig Config;
  ScoreRecord WorkingRecord;
};

extern GameSession Game;

inline constexpr const char* kProgramName = "Quib's Hangman v1.3";
inline constexpr const char* kConfigFileName = "brogh.cfg";
