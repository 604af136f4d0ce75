#pragma once
// The game's entry point and main menu.

#include <string>
#include <vector>

// The first argument, cut to 10 characters and upper-cased, is "/?" or "?".
bool IsHelpRequest(const std::vector<std::string>& args);
// The nine help lines, each ended by a line break.
std::string HelpText();
// The whole run after the help check; returns the exit code.
int GameMain(const std::vector<std::string>& args);
void AskAnsi();
void MainMenu();
void QuitToBbs();
