#include "game/mainprogram.h"

#include <string_view>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/output.h"
#include "door/startup.h"
#include "door/text.h"
#include "game/addword.h"
#include "game/gamesession.h"
#include "game/highscores.h"
#include "game/round.h"
#include "game/screens.h"
#include "game/scorefile.h"
#include "game/widgets.h"

namespace {

// Every key wait of the start-up and the menu turns the spinner at this step.
constexpr uint8_t kSpinStepMs = 40;

uint8_t SpinUpperKey() { return UpperKey(SpinKey(kSpinStepMs)); }

struct MenuLine {
  char key;  // the letter that chooses it
  std::string_view text;
};

// The menu, top to bottom; the items stand one per row from row 9, the prompt one row
// below a gap. Without adding words the A line is left out and the rest move up.
constexpr MenuLine kMenuLines[]{
    {'P', "                       |15(|12P|15) |12P|04lay |12T|04he |12G|04ame"},
    {'A', "                       |15(|12A|15) |12A|04dd |12a n|04ew |12w|04ord"},
    {'I', "                       |15(|12I|15) |12I|04nformation |12O|04n |12T|04he |12D|04oor"},
    {'H', "                       |15(|12H|15) |12H|04igh |12S|04cores"},
    {'Q', "                       |15(|12Q|15) |12Q|04uit"},
};
constexpr std::string_view kMenuPrompt = "          |12M|04ake |12a s|04election|07: ";
constexpr int kFirstItemRow = 9;

bool IsMenuKey(uint8_t key, bool addEnabled) {
  for (const MenuLine& line : kMenuLines)
    if (key == static_cast<uint8_t>(line.key)) return line.key != 'A' || addEnabled;
  return false;
}

void DrawMenu(bool addEnabled) {
  int row = kFirstItemRow;
  for (const MenuLine& line : kMenuLines) {
    if (line.key == 'A' && !addEnabled) continue;
    DoorGotoXY(2, row++);
    DoorWritePipe(line.text);
  }
  DoorGotoXY(2, row + 1);
  DoorWritePipe(kMenuPrompt);
}

void PlayRounds() {
  while (Game.PlayAgain) {
    if (Game.Config.PlaysPerDay == -1 || CheckPlaysLeft()) PlayRound();
  }
}

}  // namespace

bool IsHelpRequest(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::string first = UpperCase(std::string_view(args[0]).substr(0, 10));
  return first == "/?" || first == "?";
}

std::string HelpText() {
  return "         Quib's Hangman Version 1.3\n"
         "         ---------------------------\n"
         "\n"
         "/?   - This screen \n"
         "/B#  - Sets the locked baud rate to #, ex. brogh.exe /B57600 \n"
         "/D?  - Path to where the Drop file is found, ex. brogh.exe /Dc:\\bbs \n"
         "/L   - Local Mode \n"
         "/Nx  - x is the node number, ex. brogh.exe /N1 \n"
         "/Hx  - Used for passing a hot OS/2 com handle to door\n";
}

int GameMain(const std::vector<std::string>& args) {
  DoorDefaults();
  Door.ProgramName = kProgramName;
  Door.ConfigFileName = kConfigFileName;
  DoorInit(args);
  Game.QuitRequested = false;
  ReadGameConfig();
  AskAnsi();
  // A caller who answered No has the farewell on screen: keep it there.
  if (!Game.QuitRequested) DoorClearScreen();
  if (!Game.QuitRequested) ShowTitle();
  if (!Game.QuitRequested) PressEnter();
  if (!Game.QuitRequested) LoadPlayerRecord();
  while (!Game.QuitRequested) MainMenu();
  return 0;
}

void AskAnsi() {
  DoorClearScreen();
  DoorWriteLn("Does your system support ANSI colour and graphics?");
  DoorWritePipe("|12A|14N|15S|09I |07[Y/n]");
  uint8_t key;
  do {
    key = SpinUpperKey();
  } while (key != kEnter && key != 'Y' && key != 'N');
  if (key == 'N') QuitToBbs();
}

void MainMenu() {
  const bool addEnabled = Game.Config.AddWordEnabled;
  Game.PlayAgain = true;
  DoorClearScreen();
  DrawFrame();
  DrawLogoHeader();
  DrawMenu(addEnabled);
  Door.Activity = "at the main menu";
  uint8_t key;
  do {
    key = SpinUpperKey();
  } while (!IsMenuKey(key, addEnabled));
  switch (key) {
    case 'P': Door.Activity = "playing hangman"; PlayRounds(); break;
    case 'A': Door.Activity = "adding a word"; AddWord(); break;
    case 'I': Door.Activity = "reading the information"; ShowInformation(); break;
    case 'H': Door.Activity = "reading the high scores"; ShowHighScores(); break;
    case 'Q': Door.Activity = "leaving"; QuitToBbs(); break;
  }
}

void QuitToBbs() {
  Game.QuitRequested = true;
  // The status line's row 25 goes back to the screen for the farewell.
  ConsoleSetWindow(1, 1, kScreenCols, kScreenRows);
  DoorSetColor(7);
  DoorClearScreen();
  DoorWritePipe("|12R|04eloading |15");
  DoorWritePipe(Door.BbsName);
  DoorWritePipeLn("|12 .|04.|12.|04.|12.|04.");
  DoorNewLine();
  DoorNewLine();
}
