// Stand-in until the score file lands.
#include "game/scorefile.h"
void EncodeScoreRecord(const ScoreRecord&, unsigned char*) {}
ScoreRecord DecodeScoreRecord(const unsigned char*) { return {}; }
std::vector<ScoreRecord> ReadScoreFile(const std::string&) { return {}; }
std::string PlayerKey() { return {}; }
void ReadGameConfig() {}
void LoadPlayerRecord() {}
void AppendPlayerRecord() {}
void SaveScore(int16_t, int16_t) {}
