#pragma once
// The two flavours of the programs, built from one source: dos (the original door
// layer, FOSSIL link, 42-byte score records, one thread) and os2 (the later door
// revision, COM handle link, 54-byte score records, a status thread).
//
// How the two door revisions differ. Every operation both take is written once in
// door/ (and console/, platform/, game/); door/dos/ and door/os2/ hold only each
// revision's own rules, under the same file names, each file's top comment saying in
// a few lines what its revision does. The shared code asks for a rule through the
// *_rules.h headers (or, for whole operations, the declarations of door/*.h):
//
//   line input      which keys the field takes, which erase (DEL too in os2)
//                   door/<flavour>/lineinput.cc            lineinput_rules.h
//   chat            wrap column after/before the blank, long words, Backspace
//                   wrapping, the typist's colour, the farewell, the caller's line
//                   drawn again at the end (os2)   door/<flavour>/chat.cc   chat_rules.h
//   ANSI on the     dropped/clamped cursor moves, move counts, TAB, the escapes and
//   sysop screen    finals only one knows (dos ESC H, ESC [n report; os2 ESC ( ) D M,
//                   P c g l), erase below/above, scrolling region, ignored bytes,
//                   whether ESC [m sets the door's colours
//                   door/<flavour>/ansilocal.cc            ansilocal_rules.h
//   configuration   line 2 (first and last name / whole name), line 4 (bit rate /
//                   inactivity minutes), the switches beyond /D /L /N (dos /B;
//                   os2 /H /T /I /U), how a bad type is quoted, the exit code of a
//                   configuration error (1 / -1), the most minutes (999 / 9999), a
//                   refused switch (beep and two lines / the fatal error)
//                   door/<flavour>/doorconfig.cc           startup_rules.h
//   switches and    a switch's mark ("/" / "/" or "-"), the channel a switch names
//   look ahead      (os2 /H), what a drop file says of the link
//                   door/<flavour>/commandlink.cc          linkconfig.h
//   start-up        drop-file fields (os2: its own reading, the alias), FOSSIL
//                   numbering and names in capitals (dos), the caller's link and its
//                   failure messages, the local name prompt and minutes (120 / 500),
//                   /T, when the start time is taken, "not enough time" (os2), the
//                   fatal error (beeps, exit 1 / no beeps, exit -1)
//                   door/<flavour>/startup.cc              startup.h, startup_rules.h
//   key input       how a key is taken from the two sides, how a wait blocks, the
//                   inactivity count (time of day / calendar, 0 = off in os2), the
//                   sysop's keys (Alt+H: DTR down 1 s / 500 ms; os2 Alt+minus and
//                   Alt+=), who watches the carrier and the time
//                   door/<flavour>/input.cc                input.h, input_rules.h
//   output          when text goes through the ANSI interpreter, colours without
//                   ANSI, pipe codes (dos |CR; os2 |00, |cr, raw runs, |32 and up),
//                   row 25 kept for the status line, clear to end of line, pause
//                   door/<flavour>/output.cc               output.h
//   status line     drawn at key waits (dos) / by a thread of its own, "[ local mode ]"
//                   door/<flavour>/status.cc               status.h
//   leaving         multitasker stand-ins and the purge (dos); the status thread
//                   stopped and the /H handle closed (os2)
//                   door/<flavour>/doorexit.cc             serial.h
//   the link        FOSSIL over the Linux channels (dos) / the COM handle or device
//                   door/serial/fossil.*, door/os2/comlink.*
//   the thread      the lock the two threads share, the status thread (os2 only)
//                   door/os2/doorlock.*, door/os2/statusthread.h
//   score records   42 / 54 bytes (kOs2Build)       game/scorefile.*
//   vorblan         none: one program, copied into both flavour folders
//                   cmake/vorblan.cmake
//
// Shared pieces that exist for the os2 revision's status thread:
//   platform/idle.h     SetBlockHooks (the door lock let go around every block) and
//                       SetHangUpCheck (a sleep ends the run when the caller leaves)
//   platform/signals.h  SetExtraSignalWakeFd (the thread's own wake-up pipe)
//   console/console.cc  the mutex of ConsoleRefresh (one frame at a time)
//   door/doorstate.h    StartClock, IdleStart's calendar meaning, and the block of
//                       the later revision's fields (ComHandle ... StatusStop)

#ifndef BROGH_OS2
#define BROGH_OS2 0
#endif

inline constexpr bool kOs2Build = BROGH_OS2 != 0;
