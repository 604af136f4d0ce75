// Times the score file's two heavy users against files of 1,000, 10,000 and 100,000
// players: SaveScore (read, merge, stage, sync, rename), beside its floor (a plain
// copy of the same file, synced and renamed, with the ratio), and the high-score listing
// (read and order every record, then the first page). Prints the figures; it passes
// or fails nothing. A save carries a fixed cost (two syncs to disk) whatever the
// size; the "more" columns give the time each further 1,000 players added since the
// previous size, which stays about flat when the cost grows linearly.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "game/gamesession.h"
#include "game/highscores.h"
#include "game/scorefile.h"
#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void WriteScores(size_t players) {
  std::string bytes;
  bytes.reserve(players * kScoreRecordSize);
  unsigned char raw[kScoreRecordSize];
  for (size_t i = 0; i < players; ++i) {
    ScoreRecord record{"Player " + std::to_string(i), static_cast<int32_t>(1 + i % 30000), 3, 25, 12, 1997, 9, 5};
    EncodeScoreRecord(record, raw);
    bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
  }
  FILE* out = std::fopen(kScoreFileName, "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::perror("scores.dat");
  if (out) std::fclose(out);
}

// Average time of one save by a caller whose record sits in the middle of the file.
double TimeSave(size_t players, int saves) {
  Door.UserName = "Player " + std::to_string(players / 2);
  auto start = Clock::now();
  for (int i = 0; i < saves; ++i) SaveScore(3, 1);
  return MsSince(start) / saves;
}

// The floor a save is measured against: the same file copied (one read, one write),
// synced, renamed over itself and the directory synced, with nothing decoded.
double TimeCopyFloor(int runs) {
  auto start = Clock::now();
  for (int i = 0; i < runs; ++i) {
    int in = open(kScoreFileName, O_RDONLY);
    struct stat st {};
    fstat(in, &st);
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    if (read(in, bytes.data(), bytes.size()) != st.st_size) std::perror("read");
    close(in);
    int out = open("copy.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!WriteAll(out, bytes.data(), bytes.size())) std::perror("write");
    fsync(out);
    close(out);
    rename("copy.tmp", kScoreFileName);
    int dir = open(".", O_RDONLY | O_DIRECTORY);
    fsync(dir);
    close(dir);
  }
  return MsSince(start) / runs;
}

double TimeOrdering(int runs) {
  auto start = Clock::now();
  size_t listed = 0;
  for (int i = 0; i < runs; ++i) listed += HighScoreOrder(ReadScoreFile()).size();
  if (listed == 0) std::puts("(empty table)");
  return MsSince(start) / runs;
}

// The listing up to its first pause, left there with Q; the spinner's first step
// (40 ms) is part of the figure.
double TimeListingFirstPage() {
  ConsoleResetForTest();
  ConsoleInjectKeys("Q");
  ResetIdleTimer();
  auto start = Clock::now();
  ShowHighScores();
  return MsSince(start);
}

void PrepareDoor() {
  Door = DoorState{};
  Door.LocalOnly = true;
  Door.AnsiOn = true;
  Door.StatusLineOn = false;
  Door.TimeLimitOn = false;
  Game = GameSession{};
  Game.PlaysLeft = 3;
}

}  // namespace

int main() {
  char templ[] = "/tmp/bench-scores-XXXXXX";
  const char* dir = mkdtemp(templ);
  if (!dir || chdir(dir) != 0) {
    std::perror("work directory");
    return 1;
  }
  PrepareDoor();
  std::printf("%9s %10s %10s %8s %16s %10s %16s %10s\n", "players", "save ms", "copy ms", "ratio",
              "more ms/1000p", "order ms", "more ms/1000p", "page 1 ms");
  double lastSave = 0, lastOrder = 0;
  size_t lastPlayers = 0;
  for (size_t players : {1000u, 10000u, 100000u}) {
    WriteScores(players);
    // Saves and copies take turns, so that both see the same state of the disk.
    double save = 0, copy = 0;
    for (int turn = 0; turn < 4; ++turn) {
      save += TimeSave(players, 5) / 4;
      copy += TimeCopyFloor(5) / 4;
    }
    double order = TimeOrdering(5);
    double page = TimeListingFirstPage();
    double added = static_cast<double>(players - lastPlayers) / 1000.0;
    std::printf("%9zu %10.2f %10.2f %8.2f %16.3f %10.2f %16.3f %10.2f\n", players, save, copy, save / copy,
                (save - lastSave) / added, order, (order - lastOrder) / added, page);
    lastSave = save;
    lastOrder = order;
    lastPlayers = players;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
