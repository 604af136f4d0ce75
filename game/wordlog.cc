// Stand-in until the word log lands.
#include "game/wordlog.h"
std::string LogStamp() { return {}; }
void AppendWordLog(const std::string&, const std::string&) {}
