#pragma once
// The door's own log, a text file in its directory (brogh.log beside brogh.cfg). Most
// BBS hosts have no system log, and a BBS's own log says only "exit code 1": this
// file is where a sysop finds why a node did not start, and who came and went.
//
// One line a message, "2026-12-17 03:40:12 brogh[1234]: text", appended in a single
// write so that nodes sharing the file never mix their lines. Past kLogFileLimit
// bytes the file is renamed to NAME.old and a new one begun. A new log file gets
// the read and write bits the directory gives its group and others, whatever the
// umask, so nodes running as different users of one group can all write it.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kLogFileLimit = 1024 * 1024;
// The name the door and the editor use, in the door's directory.
inline constexpr const char* kDoorLogFile = "brogh.log";

// The line as it goes into the file, with its newline.
std::string LogFileLine(std::string_view ident, long pid, std::string_view text);

// Appends one line to the log file at `path` (absolute); false when it cannot be
// written (a read-only directory, a full disk), which the caller can only accept.
bool AppendToLogFile(const std::string& path, std::string_view line);
