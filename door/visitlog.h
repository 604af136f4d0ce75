#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line in the system log when a visit starts (node, caller, link) and one when it
// ends (how, and the exit code the BBS gets), so a sysop can follow every node.

// After the configuration is read: what asked for local mode, if it comes to that
// (brogh.cfg line 3, the /L switch, or else the drop file), so that the visit's first
// line says why a door that should have a caller runs for the sysop.
void NoteStartMode(uint8_t dropType, const std::vector<std::string>& args);

// After the start-up, once the caller and the link are known.
void LogVisitStart();

// After the program's run, with its exit code; returns the exit code to give the BBS.
// A hang-up signal in local mode is no caller leaving but the sysop's terminal going
// away: that run ends with exit code 1 and a report.
int FinishVisit(int code);

// For tests.
void ResetVisitLog();
