#pragma once
// DoorState: the door runtime's process-wide state — the link, the caller, the limits,
// the colours, the counters and the flags. One instance, `Door`, lives for the run;
// every door operation reads and writes it. Texts hold at most 255 characters.

#include <cstdint>
#include <string>

struct DoorState {
  // Start-up (configuration, switches, drop file).
  std::string ConfigFileName;
  std::string ProgramName;
  std::string BbsName;
  std::string LocalFirstName, LocalLastName;
  uint8_t DropType = 1;  // 1 local, 2 DOOR.SYS, 3 DORINFOn.DEF, 4 DOOR32.SYS
  int32_t ConfigBitRate = 0;
  std::string DropPath;  // ends in "/" when set
  uint8_t NodeNumber = 1;
  int16_t ComPort = 0;
  uint16_t BitRate = 0;
  bool LocalOnly = true;
  uint8_t Graphics = 0;
  bool AnsiOn = false;

  // The caller.
  std::string UserName, FirstName, LastName, UserCity, UserPhone;
  int16_t SecurityLevel = 0;

  // Time.
  int16_t TimeLeftMinutes = 0;
  int16_t MaxMinutes = 999;
  uint8_t MinMinutes = 1;
  bool TimeLimitOn = true;
  std::string TimeOutText;
  uint16_t StartHour = 0, StartMinute = 0, StartSecond = 0;
  // The os2 door's start on the elapsed-time count (ClockSeconds): its time limit runs
  // on across midnight and the end of a month.
  int64_t StartClock = 0;

  // Status line.
  bool StatusLineOn = true;
  bool StatusRedraw = true;
  uint8_t StatusFg = 14, StatusBg = 5;

  // Output.
  uint8_t CurrentFg = 7, CurrentBg = 0;
  int16_t LineCount = 1;
  bool PagePause = false;
  std::string PauseText;

  // Input.
  int16_t InactivityMinutes = 5;
  int64_t IdleStart = 0;  // dos: seconds of the day; os2: ClockSeconds()
  bool KeyPending = false;
  uint8_t PendingKey = 0;
  bool RemoteKey = false;
  // A key was read and its answer may still be on its way: the next wait lets the
  // caller's side run before it redraws the sysop's screen.
  bool AnswerDue = false;
  bool InChat = false, EndChat = false;
  void (*ChatHook)() = nullptr;
  bool HungUp = false;
  // What the caller is doing, for the sysop's list of the running nodes.
  const char* Activity = "starting";
  int16_t ReadLoopCount = 0;
  int64_t NextClockLookMs = 0;  // monotonic moment the status line and time limit are due

  // Idle time (the multitasker checks of the DOS door; Linux blocks in poll instead).
  bool UseDesqview = false, UseReleaseCall = false;

  // The later (os2) revision's additions.
  uint32_t ComHandle = 0;
  int16_t TimeOverride = 0;
  bool UseAlias = false;
  std::string LocalUserName;
  bool StatusStop = false;
};

extern DoorState Door;

// Texts are length-counted with a capacity of 255: a longer text is cut.
std::string Cut255(std::string text);
