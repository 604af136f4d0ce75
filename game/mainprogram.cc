// Stand-in until the main program lands.
#include "game/mainprogram.h"
bool IsHelpRequest(const std::vector<std::string>&) { return false; }
std::string HelpText() { return {}; }
int GameMain(const std::vector<std::string>&) { return 0; }
void AskAnsi() {}
void MainMenu() {}
void QuitToBbs() {}
