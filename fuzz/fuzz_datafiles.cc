// words.dat and scores.dat as stored bytes: every record decoded, the high-score
// order and its date and time columns.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "game/highscores.h"
#include "game/scorefile.h"
#include "game/wordfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ScoreRecord> records;
  for (size_t at = 0; at + kScoreRecordSize <= size; at += kScoreRecordSize) {
    records.push_back(DecodeScoreRecord(data + at));
    if (records.back().Name.size() > kNameCapacity) std::abort();
    unsigned char again[kScoreRecordSize];
    EncodeScoreRecord(records.back(), again);
    if (DecodeScoreRecord(again) != records.back()) std::abort();
  }
  std::vector<ScoreRecord> ordered = HighScoreOrder(records);
  if (ordered.size() != records.size()) std::abort();
  for (const ScoreRecord& record : ordered) {
    (void)ListingDate(record);
    (void)ListingTime(record);
  }
  for (size_t at = 0; at + kWordRecordSize <= size; at += kWordRecordSize) {
    WordRecord word = DecodeWordRecord(data + at);
    if (word.Word.size() > kWordCapacity || word.Hint.size() > kHintCapacity) std::abort();
  }
  return 0;
}
