#pragma once
// The optional text log of word additions at configuration line 8.

#include <string>

// "Thu Dec 25 1997 09:05:00 - " for the current local date and time.
std::string LogStamp();
// Writes one entry of two lines, or nothing when the log is switched off.
void AppendWordLog(const std::string& firstLine, const std::string& secondLine);
