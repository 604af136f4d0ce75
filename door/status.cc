// Stand-in until the status line lands.
#include "door/status.h"
TimeSpan TimeDiff(int, int, int, int, int, int) { return {}; }
int16_t MinutesUsed() { return 0; }
int16_t TimeLeft() { return 0; }
void DrawStatusLine() {}
void SysopChat() {}
