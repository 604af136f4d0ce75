#pragma once
// The optional text log of word additions at configuration line 8.

#include <string>

// "Thu Dec 25 1997 09:05:00 - " for the current local date and time.
std::string LogStamp();
// Writes one entry of two lines, or nothing when the log is switched off. A log that
// cannot be written is reported and the session goes on.
void AppendWordLog(const std::string& firstLine, const std::string& secondLine);

// The one place a failed log write is reported: the sysop's status line, and
// standard error when that is a log of the BBS's rather than a terminal or the
// caller's channel.
void ReportWordLogFailure(const std::string& path, int error);
