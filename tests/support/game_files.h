#pragma once
// Helpers for the game's data-file tests: score and word files built from records,
// read back, and a caller's link that hangs up once every typed key has been read,
// so a screen that waits for one key more than a test typed ends the run (as a
// ProgramEnd) instead of waiting for ever.

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/serial.h"
#include "game/scorefile.h"
#include "game/wordfile.h"
#include "tests/support/memorylink.h"

class HangUpWhenDrainedLink : public MemoryLink {
 public:
  bool Carrier() override { return carrier && !incoming.empty(); }
};

// Puts a draining link in place of the fixture's link and gives the caller an hour
// from the fixture's clock time (9:05), so no time limit cuts a test short; returns
// the link.
inline MemoryLink* UseDrainingLink() {
  auto owned = std::make_unique<HangUpWhenDrainedLink>();
  MemoryLink* raw = owned.get();
  SetSerialLink(std::move(owned));
  Door.TimeLeftMinutes = 60;
  Door.StartHour = 9;
  Door.StartMinute = 5;
  return raw;
}

inline std::string ScoreBytes(const std::vector<ScoreRecord>& records) {
  std::string bytes;
  for (const ScoreRecord& record : records) {
    unsigned char raw[kScoreRecordSize];
    EncodeScoreRecord(record, raw);
    bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
  }
  return bytes;
}

inline std::string WordBytes(const std::vector<WordRecord>& records) {
  std::string bytes;
  for (const WordRecord& record : records) {
    unsigned char raw[kWordRecordSize];
    EncodeWordRecord(record, raw);
    bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
  }
  return bytes;
}

inline std::vector<WordRecord> WordRecordsOf(const std::string& bytes) {
  std::vector<WordRecord> records;
  for (size_t at = 0; at + kWordRecordSize <= bytes.size(); at += kWordRecordSize)
    records.push_back(DecodeWordRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
  return records;
}

// The foreground colour of a screen cell.
inline int CellColour(int col, int row) { return ConsoleScreen().At(col, row).attr & 0x0F; }
