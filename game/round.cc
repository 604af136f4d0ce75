// One round: a word drawn at random from "words.dat", its hint and a row of blanks
// under the alphabet board, then letter guesses until the word is complete or the
// seventh miss hangs the figure. A won round earns the word's length less one per
// miss (never below 0), plus 5 for no miss at all; a lost one earns nothing.

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <random>
#include <string>

#include "console/console.h"
#include "door/output.h"
#include "door/text.h"
#include "game/gamesession.h"
#include "game/round.h"
#include "game/screens.h"
#include "game/scorefile.h"
#include "game/widgets.h"
#include "game/wordfile.h"

namespace {
constexpr int kMaxMisses = 7;
constexpr int kBoardRow = 12, kBlanksRow = 10, kFigureRow = 17;

struct RoundState {
  std::string word;
  std::array<bool, kWordCapacity> revealed{};
  std::array<bool, 26> used{};  // letters that were a miss
  int correct = 0;
  int misses = 0;
  int16_t points = 0;

  int Length() const { return static_cast<int>(word.size()); }
  bool Won() const { return correct == Length(); }
  bool Over() const { return Won() || misses == kMaxMisses; }
};

std::mt19937& Generator() {
  static std::mt19937 generator;
  return generator;
}

void SeedFromClock() {
  auto ticks = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  Generator().seed(static_cast<uint32_t>(ticks ^ (ticks >> 32)));
}

// A whole number from 0 to n - 1, each with equal chance.
int RandomBelow(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Generator()); }

int RandomColour(int highest) { return 1 + RandomBelow(highest); }

int BoardColumn(int letter) { return 2 * letter + 12; }  // letter 1 (A) to 26 (Z)

int BlankColumn(int position, int length) { return 40 + 2 * position - length; }

// A word file that exists but holds no whole record has nothing to draw from and
// counts as missing.
std::optional<WordRecord> DrawWord() {
  WordFile file;
  if (!file.OpenForReading()) return std::nullopt;
  int32_t count = file.Count();
  if (count <= 0) return std::nullopt;
  SeedFromClock();
  WordRecord record = file.Read(RandomBelow(count));
  file.Close();
  return record;
}

void ShowCurrentScore() {
  DoorGotoXY(31, 22);
  DoorWritePipe("|12C|04urrent |12s|04core|07: ");
  DoorWrite(IntToText(static_cast<int16_t>(Game.WorkingRecord.Score)));
}

void ShowNoWords() {
  DrawLogoHeader();
  DoorGotoXY(30, 13);
  DoorWritePipe("|14NO |11words in database|15!!!|07");
  DoorGotoXY(1, 23);
  PressEnter();
  Game.PlayAgain = false;
}

void DrawPlayingScreen(const WordRecord& record) {
  DrawLogoHeader();
  DoorNewLine();
  DoorSetColor(12);
  DoorGotoXY(14, 9);
  DoorWritePipe("Hint: ");
  DoorWritePipe(record.Hint);
  for (int letter = 1; letter <= 26; ++letter) {
    DoorSetColor(2);
    DoorGotoXY(BoardColumn(letter), kBoardRow);
    DoorWrite(std::string(1, static_cast<char>('A' + letter - 1)));
  }
  DrawGallows();
  int length = static_cast<int>(record.Word.size());
  for (int position = 1; position <= length; ++position) {
    DoorSetColor(14);
    DoorGotoXY(BlankColumn(position, length), kBlanksRow);
    DoorWrite("_");
  }
}

// The seventh miss: the face, a banner of "A"s and "H"s in random colours, the answer.
void ShowLoss(const RoundState& round) {
  DoorSetColor(4);
  DoorGotoXY(41, kFigureRow);
  DoorWritePipe("\x01");
  for (int column = 14; column <= 39; ++column) {
    DoorSetColor(RandomColour(14));
    DoorGotoXY(column, 21);
    DoorWrite("A");
    ConsoleDelay(20);
  }
  for (int i = 0; i < 23; ++i) {  // columns 40 to 62, on from the cursor
    DoorSetColor(RandomColour(14));
    DoorWrite("H");
    ConsoleDelay(20);
  }
  DoorWrite("!!");
  DoorGotoXY(14, 14);
  DoorWritePipe("|07Correct Answer is: |10");
  DoorWrite(round.word);
}

void Miss(RoundState& round, int letter) {
  ++round.misses;
  round.used[static_cast<size_t>(letter - 1)] = true;
  if (round.misses < kMaxMisses) {
    DrawFigurePart(round.misses);
    round.points = std::max<int16_t>(static_cast<int16_t>(round.points - 1), 0);
    return;
  }
  round.points = 0;
  ShowLoss(round);
}

// One letter key: shown red on the board, then yellow with every position it fills.
void Guess(RoundState& round, char key) {
  int letter = key - 'A' + 1;
  DoorGotoXY(BoardColumn(letter), kBoardRow);
  DoorSetColor(4);
  DoorWrite(std::string(1, key));
  bool hit = false;
  for (int position = 1; position <= round.Length(); ++position) {
    if (round.word[static_cast<size_t>(position - 1)] != key) continue;
    DoorGotoXY(BlankColumn(position, round.Length()), kBlanksRow);
    if (!round.revealed[static_cast<size_t>(position - 1)]) {
      DoorSetColor(14);
      DoorWritePipe(std::string(1, key));
      round.revealed[static_cast<size_t>(position - 1)] = true;
      ++round.correct;
    }
    DoorGotoXY(BoardColumn(letter), kBoardRow);
    DoorSetColor(14);
    DoorWrite(std::string(1, key));
    hit = true;
  }
  if (!hit) Miss(round, letter);
}

void GuessUntilOver(RoundState& round) {
  while (!round.Over()) {
    uint8_t key = UpperKey(WaitKey());
    if (key < 'A' || key > 'Z' || round.used[static_cast<size_t>(key - 'A')]) continue;
    Guess(round, static_cast<char>(key));
  }
}

// The figure steps right with its arms going up and down, then back again.
void Dance() {
  for (int column = 40; column <= 52; ++column) {
    DoorSetColor(RandomColour(15));
    DrawFigureArmsUp(column, kFigureRow);
    ConsoleDelay(80);
    DrawFigureArmsDown(column, kFigureRow);
    ConsoleDelay(80);
    for (int row = kFigureRow; row <= kFigureRow + 2; ++row) {
      DoorGotoXY(column, row);
      DoorWrite(" ");
    }
    ConsoleDelay(10);
  }
  for (int column = 52; column >= 40; --column) {
    DoorSetColor(RandomColour(15));
    DrawFigureArmsUp(column, kFigureRow);
    ConsoleDelay(80);
    DrawFigureArmsDown(column, kFigureRow);
    ConsoleDelay(80);
    for (int row = kFigureRow + 1; row <= kFigureRow + 2; ++row) {
      DoorGotoXY(column + 2, row);
      DoorWrite(" ");
    }
    ConsoleDelay(10);
  }
}

void AskPlayAgain() {
  DoorGotoXY(14, 23);
  DoorWritePipe("|12W|04ant |12t|04o |12t|04ry |12a|04gain|15? (|12Y|15/|12N|15)|07:");
  uint8_t key = 0;
  while (key != 'Y' && key != 'N') key = UpperKey(SpinKey(40));
  Game.PlayAgain = key == 'Y';
}
}  // namespace

void PlayRound() {
  DoorClearScreen();
  DrawFrame();
  ShowCurrentScore();
  std::optional<WordRecord> drawn = DrawWord();
  if (!drawn) {
    ShowNoWords();
    return;
  }
  RoundState round;
  round.word = drawn->Word;
  round.points = static_cast<int16_t>(round.Length());
  DrawPlayingScreen(*drawn);
  GuessUntilOver(round);
  if (round.Won()) Dance();
  Game.PlaysLeft = static_cast<int16_t>(Game.PlaysLeft - 1);
  SaveScore(round.points, static_cast<int16_t>(round.misses));
  DrawFigureArmsUp(40, kFigureRow);
  AskPlayAgain();
}

bool CheckPlaysLeft() {
  if (Game.PlaysLeft != 0) return true;
  DoorGotoXY(2, 23);
  DoorWritePipe("|12S|04orry|07, |12b|04ut |12y|04ou |12a|04re |12o|04nly |12a|04llowed |07");
  DoorWrite(IntToText(Game.Config.PlaysPerDay));
  DoorWritePipe(" |12P|04lays |12P|04er |12d|04ay|07. |12P|04lease |12p|04lay |12a|04gain |12t|04omorrow|07.");
  PressEnter();
  Game.PlayAgain = false;
  return false;
}
