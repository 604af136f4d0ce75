#pragma once
// The high-score table, page by page.

#include <string>
#include <vector>

#include "game/scorefile.h"

void ShowHighScores();

// The listing order: highest score first, and among equal scores the record stored
// later in the file first. Every record is kept, however many there are.
std::vector<ScoreRecord> HighScoreOrder(std::vector<ScoreRecord> records);

// The date and time columns of a listing line: "03/05/1997 " and "12:07 AM".
std::string ListingDate(const ScoreRecord& record);
std::string ListingTime(const ScoreRecord& record);
