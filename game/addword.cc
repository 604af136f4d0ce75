// Stand-in until word entry lands.
#include "game/addword.h"
void AddWord() {}
bool IsLettersOnly(std::string_view) { return false; }
