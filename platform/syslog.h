#pragma once
// Word for the sysop that outlives the screen. A door started by a BBS often has no
// screen at all, so every problem also goes to the door's own log file, to the system
// log (ident "brogh" or "vorblan": `journalctl -t brogh`) and to standard error when
// standard error is somebody's terminal other than the caller's or the console's own.
//
// BROGH_SYSLOG_SOCKET may name a unix datagram socket: the log lines then go there
// (in the same "<priority>ident[pid]: text" form a syslog daemon gets) instead of to
// the system log.

#include <string_view>

// Once at program start. With a log file name (the door's brogh.log), every line also
// goes into that file in the current directory (see logfile.h).
void OpenSysopLog(const char* ident, const char* logFile = nullptr);

// A problem the sysop must be able to find later: a start-up error, a file that cannot
// be written, an abnormal end. Error priority, and standard error when allowed.
void ReportToSysop(std::string_view message);

// A problem reported on the sysop's screens by its caller: error priority, the log only.
void LogProblem(std::string_view message);

// A line about the visit (who, which node, how it ended): the log only.
void LogVisit(std::string_view message);

// Whether problem reports may also go to standard error (not when it carries the
// caller or is the terminal the console draws on). Allowed until told otherwise.
void AllowStandardErrorReports(bool allowed);
