// The high-score table: every record of "scores.dat", highest score first, twelve
// rows to a page on rows 7 to 18. Records scoring 0 or less are not shown but still
// take their row, so they only leave blank rows at the end of the listing.

#include "game/highscores.h"

#include <algorithm>

#include "door/output.h"
#include "door/text.h"
#include "game/screens.h"
#include "game/widgets.h"

namespace {
constexpr int kFirstRow = 7, kLastRow = 18;

// "-=-=...-": `length` characters alternating, starting and ending with "-".
std::string Rule(int length) {
  std::string rule = "|13";
  for (int i = 0; i < length; ++i) rule += i % 2 == 0 ? '-' : '=';
  return rule;
}

void DrawHeading(int ruleLength) {
  DoorGotoXY(9, 4);
  DoorWritePipe("|10Player Name                  |09Score       |11Date       |14Time");
  DoorGotoXY(8, 5);
  DoorWritePipe(Rule(ruleLength));
}

void DrawPageEnd() {
  DoorGotoXY(8, 20);
  DoorWritePipe(Rule(63));
}

void ShowLine(const ScoreRecord& record, int row) {
  DoorGotoXY(9, row);
  DoorSetColor(10);
  DoorWrite(record.Name);
  DoorGotoXY(38, row);
  DoorSetColor(9);
  DoorWrite(IntToText(static_cast<int16_t>(record.Score)));
  DoorGotoXY(50, row);
  DoorSetColor(11);
  DoorWrite(ListingDate(record));
  DoorSetColor(14);
  DoorWrite(ListingTime(record));
}

// The pause between pages; false when the caller quits the listing.
bool NextPage() {
  DrawPageEnd();
  DoorGotoXY(1, 23);
  DoorWritePipe(CenterText("|15(|12N|15)|04ext |15 / (|12Q|15)|04uit|07:"));
  for (;;) {
    uint8_t key = UpperKey(SpinKey(40));
    if (key == 'Q') return false;
    if (key == 'N' || key == 13) break;
  }
  DoorClearScreen();
  DrawFrame();
  DrawHeading(63);
  return true;
}
}  // namespace

std::vector<ScoreRecord> HighScoreOrder(std::vector<ScoreRecord> records) {
  std::reverse(records.begin(), records.end());
  std::stable_sort(records.begin(), records.end(),
                   [](const ScoreRecord& a, const ScoreRecord& b) { return a.Score > b.Score; });
  return records;
}

std::string ListingDate(const ScoreRecord& record) {
  return TwoDigits(record.Month) + "/" + TwoDigits(record.Day) + "/" + TwoDigits(record.Year) + " ";
}

std::string ListingTime(const ScoreRecord& record) {
  int hour = record.Hour > 12 ? record.Hour - 12 : record.Hour == 0 ? 12 : record.Hour;
  std::string text = (hour < 10 ? " " : "") + std::to_string(hour);
  return text + ":" + TwoDigits(record.Minute) + " " + (record.Hour > 11 ? "PM" : "AM");
}

void ShowHighScores() {
  DoorClearScreen();
  DrawFrame();
  DrawHeading(65);
  std::vector<ScoreRecord> table = HighScoreOrder(ReadScoreFile());
  int row = kFirstRow;
  for (const ScoreRecord& record : table) {
    if (row > kLastRow) {
      if (!NextPage()) return;
      row = kFirstRow;
    }
    if (record.Score > 0) ShowLine(record, row);
    ++row;
  }
  DrawPageEnd();
  DoorGotoXY(1, 23);
  PressEnter();
}
