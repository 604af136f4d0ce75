// Times the score file's two heavy users against files of 1,000, 10,000 and 100,000
// players: SaveScore (walk, merge, stage, sync, rename), made cold in a fresh process
// as a door makes it, beside its floor (a fresh C process writing the same new file
// the plainest way, see save_runs.h), with the ratio; and the high-score listing
// (read and order every record, then the first page). Prints the figures; it passes
// or fails nothing. A save carries a fixed cost (two syncs to disk) whatever the
// size; the "more" columns give the time each further 1,000 players added since the
// previous size, which stays about flat when the cost grows linearly.
//
//   bench_scores                     the table
//   bench_scores --save-once NAME    one save by the caller NAME in the current
//                                    directory; prints its milliseconds

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "game/gamesession.h"
#include "game/highscores.h"
#include "game/scorefile.h"
#include "bench/save_runs.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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

// One save as a door makes it at the end of a round, in this fresh process. The
// door has long known the time by then: the clock is read once before the save.
int SaveOnce(const char* name) {
  PrepareDoor();
  Door.UserName = name;
  (void)Now();
  auto start = Clock::now();
  SaveScore(3, 1);
  std::printf("%.4f\n", MsSince(start));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--save-once") == 0) return SaveOnce(argv[2]);
  char templ[] = "/tmp/bench-scores-XXXXXX";
  const char* dir = mkdtemp(templ);
  if (!dir || chdir(dir) != 0) {
    std::perror("work directory");
    return 1;
  }
  PrepareDoor();
  std::printf("%9s %10s %10s %8s %16s %10s %16s %10s  %s\n", "players", "save ms", "floor ms", "ratio",
              "more ms/1000p", "order ms", "more ms/1000p", "page 1 ms", "floor's way");
  double lastSave = 0, lastOrder = 0;
  size_t lastPlayers = 0;
  for (size_t players : {1000u, 10000u, 100000u}) {
    bench::ColdSave cold = bench::MeasureColdSaves(BROGH_BUILD_DIR, players, 21);
    double save = cold.door, copy = cold.floor;
    double order = TimeOrdering(5);
    double page = TimeListingFirstPage();
    double added = static_cast<double>(players - lastPlayers) / 1000.0;
    std::printf("%9zu %10.2f %10.2f %8.2f %16.3f %10.2f %16.3f %10.2f  %s\n", players, save, copy, save / copy,
                (save - lastSave) / added, order, (order - lastOrder) / added, page, cold.floorWay);
    lastSave = save;
    lastOrder = order;
    lastPlayers = players;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
