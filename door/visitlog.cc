#include "door/visitlog.h"

#include <csignal>
#include <cstring>
#include <string>

#include "door/doorstate.h"
#include "door/linkconfig.h"
#include "door/text.h"
#include "platform/signals.h"
#include "platform/syslog.h"

namespace {
bool started = false;
std::string localReason = "the drop file says the caller is local";

std::string SignalName(int signo) {
  const char* name = sigabbrev_np(signo);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signo);
}
}  // namespace

void NoteStartMode(uint8_t dropType, const std::vector<std::string>& args) {
  localReason = "the drop file says the caller is local";
  if (dropType != 1) return;
  localReason = Door.ConfigFileName + " line 3 is LOCAL";
  for (const std::string& arg : args)
    if (IsSwitch(arg) && (arg[1] == 'L' || arg[1] == 'l')) localReason = "the /L switch";
}

void LogVisitStart() {
  started = true;
  std::string link = Door.LocalOnly ? "local (" + localReason + ")" : DescribeLink(CurrentCallerLink());
  LogVisit("visit starts: node " + WordToText(Door.NodeNumber) + ", caller " + Door.UserName +
           ", link " + link);
}

int FinishVisit(int code) {
  std::string how;
  if (int signo = TerminationSignal(); signo != 0) {
    how = "ended by " + SignalName(signo);
    ReportToSysop("The door was " + how + ".");
  } else if (Door.LocalOnly && HangupSignalled()) {
    code = 1;
    how = "hang-up signal in local mode";
    ReportToSysop("Hang-up signal in local mode: the sysop's terminal is gone, the door ends.");
  } else if (!started) {
    how = "start-up failed";
  } else if (Door.HungUp) {
    how = "the caller hung up";
  } else if (code == 0) {
    how = "normal end";
  } else {
    how = "ended with an error";
  }
  LogVisit("visit ends: node " + WordToText(Door.NodeNumber) + ", " + how + ", exit code " +
           std::to_string(code));
  return code;
}

void ResetVisitLog() { started = false; }
