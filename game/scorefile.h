#pragma once
// The score file "scores.dat" and its staging file "temp.$$$": records in no
// particular order, no header. A record is the player's name (a length byte and 25
// character bytes), then Score, PlaysLeft, Day, Month, Year, Hour, Minute,
// little-endian: 16 bits wide in the dos flavour (42 bytes, Score 32 bits), all 32
// bits wide in the os2 flavour (54 bytes). Score and PlaysLeft are kept as 16-bit
// values and stored sign-extended.
//
// Every rewrite of "scores.dat" is staged in "temp.$$$" and renamed over it, so the
// old or the new whole file is there at every instant; every read-modify-write holds
// the shared-files lock, so nodes saving at once lose no update.

#include <cstdint>
#include <string>
#include <vector>

#include "door/flavour.h"

inline constexpr size_t kScoreRecordSize = kOs2Build ? 54 : 42;
inline constexpr size_t kNameCapacity = 25;
inline constexpr const char* kScoreFileName = "scores.dat";

struct ScoreRecord {
  std::string Name;  // the player's key, at most 25 characters
  int32_t Score = 0;
  int16_t PlaysLeft = 0;
  uint16_t Day = 0, Month = 0, Year = 0, Hour = 0, Minute = 0;
  bool operator==(const ScoreRecord&) const = default;
};

void EncodeScoreRecord(const ScoreRecord& record, unsigned char out[kScoreRecordSize]);
// A length byte above 25 is read as 25.
ScoreRecord DecodeScoreRecord(const unsigned char in[kScoreRecordSize]);

// Every whole record of a score file, in file order (a torn last record is left out).
// A file that cannot be opened or read ends the program with a run-time error.
std::vector<ScoreRecord> ReadScoreFile(const std::string& name = kScoreFileName);

// The caller's user name cut to 25 characters.
std::string PlayerKey();

void ReadGameConfig();
void LoadPlayerRecord();
void AppendPlayerRecord();
// Merges a finished round (its points and misses) into "scores.dat".
void SaveScore(int16_t points, int16_t misses);
