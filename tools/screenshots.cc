// Screenshots for the README, taken from real runs: brogh of the dos flavour plays on
// the end-to-end harness's terminal in local mode, and the screen at the title, in a
// round and at the high-score table is written as SVG into the folder given.
//
//   screenshots OUTPUT_DIR     (cmake --build build --target update_screenshots)
//
// The run is fixed (one word, a fixed score file, the sysop as the player), so the
// pictures only change when the door's screens do.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "tests/e2e/run_dir.h"
#include "tests/support/terminal_session.h"
#include "tools/screen_svg.h"

namespace {
using e2e::TerminalSession;

struct Failure {
  std::string what;
};

void Expect(TerminalSession& session, const std::string& text) {
  if (!session.WaitForText(text)) throw Failure{"waited for \"" + text + "\":\n" + session.Dump()};
}

// Writes out the screen as it stands once the picture's last text is there (the
// spinner at the cursor never lets the screen fall quiet).
void Shoot(TerminalSession& session, const std::string& lastText, const std::string& dir,
           const std::string& name, const std::string& title) {
  Expect(session, lastText);
  session.Drain();
  std::ofstream out(dir + "/" + name + ".svg");
  out << screenshots::ScreenSvg(session.Screen(), {title, true});
  if (!out) throw Failure{"cannot write " + dir + "/" + name + ".svg"};
  std::cout << "wrote " << dir << "/" << name << ".svg\n";
}

std::vector<e2e::ScoreEntry> Players() {
  const char* names[] = {"Ada Lovelace", "Grace Hopper", "Night Owl", "Quib", "Jane Caller",
                         "Linus", "Margaret H"};
  std::vector<e2e::ScoreEntry> players;
  int score = 212;
  int day = 3;
  for (const char* name : names) {
    players.push_back({name, score, 3, day, 3, 1997, 9 + day % 12, 7 * day % 60});
    score -= 27;
    day += 2;
  }
  return players;
}

void Run(const std::string& out) {
  e2e::RunDir dir;
  e2e::ConfigFile config;
  config.bbsName = "Quib's Demo BBS";
  config.localUser = "Tam Reddish";
  dir.WriteConfig(config);
  dir.WriteWords({{"GALLOWS", "|14Where the |12hangman |14works"}});
  dir.Write("scores.dat", e2e::ScoreFileBytes(Players(), false));

  e2e::LaunchOptions options;
  options.program = e2e::BuildPath("dos/brogh");
  options.workDir = dir.Path();
  TerminalSession brogh(options);
  Expect(brogh, "Enter your name");
  brogh.SendKeys(e2e::kEnter);
  Expect(brogh, "Does your system support ANSI colour and graphics?");
  brogh.SendKeys(e2e::kEnter);
  Shoot(brogh, "To continue.", out, "title", "The title screen of Quib's Hangman");
  brogh.SendKeys(e2e::kEnter);
  Shoot(brogh, "Make a selection", out, "menu", "The main menu");

  // The table before the sysop plays: a round would add today's date to it.
  brogh.SendKeys("h");
  Shoot(brogh, "To continue.", out, "highscores", "The high-score table");
  brogh.SendKeys(e2e::kEnter);
  Expect(brogh, "Make a selection");

  brogh.SendKeys("p");
  Expect(brogh, "Hint:");
  brogh.SendKeys("etrsa");  // three misses, then two letters found
  // The last key's effects: the word row and the A on the letter board turned yellow.
  if (!brogh.WaitUntil([&] {
        return brogh.Screen().Find("_ A _ _ _ _ S") && brogh.Colours(14, 12) == e2e::CellColours{14, 0};
      }))
    throw Failure{"the round did not show the letters found:\n" + brogh.Dump()};
  Shoot(brogh, "_ A _ _ _ _ S", out, "round", "A round in play: three misses, two letters found");
  brogh.SendKeys("glow");
  Expect(brogh, "Want to try again? (Y/N):");
  brogh.SendKeys("n");
  Expect(brogh, "Make a selection");
  brogh.SendKeys("q");
  int code = brogh.WaitForExit();
  if (code != 0) throw Failure{"brogh ended with " + std::to_string(code)};
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: screenshots OUTPUT_DIR\n";
    return 2;
  }
  try {
    Run(argv[1]);
  } catch (const Failure& failure) {
    std::cerr << "screenshots: " << failure.what << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "screenshots: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
