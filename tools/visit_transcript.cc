// Plays the same scripted visits on a build's brogh of either flavour and writes
// everything they leave to a folder: the caller's bytes, the sysop's and the caller's
// screens (text and colours) at every step, the exit codes and the files in the door's
// directory. Two builds of the door compare byte for byte with diff -r, which is how a
// rework of the door's code shows that callers, sysops and files see nothing of it.
//
//   visit_transcript BUILD_DIR OUTPUT_DIR
//
// The calendar clock stands still at a fixed moment (libfaketime), so every random
// choice and every stamp is the same; one word is on the list while rounds are
// played; the spinner's frames, which turn on the machine's monotonic clock, count as
// one; the run folder's path reads RUNDIR and process ids read "pid".
#include <glob.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_dir.h"
#include "tests/support/terminal_session.h"

namespace {
using e2e::Channel;
using e2e::TerminalSession;
using Env = std::vector<std::pair<std::string, std::string>>;

struct Failure {
  std::string what;
};

std::string gBuild;
std::string gOut;

std::string FakeTime() {
  glob_t found{};
  std::string path;
  if (glob("/usr/lib/*/faketime/libfaketimeMT.so.1", 0, nullptr, &found) == 0 && found.gl_pathc)
    path = found.gl_pathv[0];
  globfree(&found);
  if (path.empty()) throw Failure{"libfaketime is not installed"};
  return path;
}

// The length of the spinner frame (in the given characters) that starts text, or 0.
size_t SpinnerFrameAt(std::string_view text, std::initializer_list<std::string_view> frames) {
  for (std::string_view frame : frames)
    if (text.substr(0, frame.size()) == frame) return frame.size();
  return 0;
}

// A spinner shows a frame the clock chose after a prompt's ":", "." or "]" (and one
// blank), so that frame reads "@".
std::string WithoutSpinner(const std::string& row) {
  std::string out;
  for (size_t at = 0; at < row.size();) {
    out += row[at];
    if (row[at] != ':' && row[at] != '.' && row[at] != ']') {
      ++at;
      continue;
    }
    size_t frameAt = at + 1 < row.size() && row[at + 1] == ' ' ? at + 2 : at + 1;
    size_t frame = SpinnerFrameAt(std::string_view(row).substr(std::min(frameAt, row.size())),
                                  {"\u2502", "/", "\u2500", "\\"});
    if (frame == 0) {
      ++at;
      continue;
    }
    out += row.substr(at + 1, frameAt - at - 1) + "@";
    at = frameAt + frame;
  }
  return out;
}

// A screen as rows of text, then rows of colours (foreground and background digits).
std::string ScreenPicture(const Channel& channel) {
  std::string out;
  for (int row = 1; row <= channel.Screen().Rows(); ++row) out += WithoutSpinner(channel.ScreenRow(row)) + "\n";
  for (int row = 1; row <= channel.Screen().Rows(); ++row) {
    for (int col = 1; col <= channel.Screen().Cols(); ++col) {
      e2e::CellColours c = channel.Colours(col, row);
      char cell[8];
      std::snprintf(cell, sizeof cell, "%x%x", c.fg & 15, c.bg & 15);
      out += cell;
    }
    out += "\n";
  }
  e2e::Position at = channel.CursorPos();
  out += "cursor " + std::to_string(at.col) + "," + std::to_string(at.row) + "\n";
  return out;
}

// Reads both sides for a moment, so a screen drawn in several writes stands whole.
void Settle(Channel& a, Channel* b) {
  for (int turn = 0; turn < 15; ++turn) {
    a.Pump(10);
    if (b) b->Pump(10);
  }
}

// The cursor move (ESC "[" digits and ";" "H") that starts text, or empty.
std::string_view CursorMoveAt(std::string_view text) {
  if (text.substr(0, 2) != "\x1b[") return {};
  size_t end = text.find_first_not_of("0123456789;", 2);
  if (end == std::string_view::npos || text[end] != 'H') return {};
  return text.substr(0, end + 1);
}

// The spinner draws a frame every 40 ms at one place, each a move there, the frame's
// character and the move again: a run of its frames stands as one.
std::string WithoutSpinnerFrames(const std::string& bytes) {
  std::string_view all(bytes);
  std::string out;
  for (size_t at = 0; at < all.size();) {
    std::string_view move = CursorMoveAt(all.substr(at));
    size_t end = at + move.size(), frames = 0;
    while (!move.empty()) {
      size_t frame = SpinnerFrameAt(all.substr(end), {"\xb3", "/", "\xc4", "\\", "\xe2\x94\x82", "\xe2\x94\x80"});
      size_t moves = 0;
      while (all.substr(end + frame + moves * move.size(), move.size()) == move) ++moves;
      if (frame == 0 || moves == 0) break;
      end += frame + moves * move.size();
      ++frames;
    }
    if (frames == 0) {
      out += all[at++];
      continue;
    }
    out += std::string(move) + "<spinner>" + std::string(move);
    at = end;
  }
  return out;
}

// "[12345]" reads "[pid]".
std::string WithoutProcessIds(const std::string& log) {
  std::string out;
  for (size_t at = 0; at < log.size();) {
    size_t digits = log[at] == '[' ? log.find_first_not_of("0123456789", at + 1) : std::string::npos;
    if (digits != std::string::npos && digits > at + 1 && log[digits] == ']') {
      out += "[pid]";
      at = digits + 1;
    } else {
      out += log[at++];
    }
  }
  return out;
}

std::string gRunDir;  // the visit's folder, written as RUNDIR

void Save(const std::string& name, std::string bytes) {
  for (size_t at; !gRunDir.empty() && (at = bytes.find(gRunDir)) != std::string::npos;)
    bytes.replace(at, gRunDir.size(), "RUNDIR");
  std::ofstream out(gOut + "/" + name, std::ios::binary);
  out << bytes;
  if (!out) throw Failure{"cannot write " + name};
}

class Visit {
 public:
  Visit(std::string name, std::string flavour) : name_(std::move(name)), flavour_(std::move(flavour)) {
    gRunDir = dir.Path();
  }

  e2e::RunDir dir;

  std::unique_ptr<TerminalSession> Start(std::vector<std::string> args, Env env = {}) {
    e2e::LaunchOptions options;
    options.program = gBuild + "/" + flavour_ + "/brogh";
    options.args = std::move(args);
    options.workDir = dir.Path();
    options.env = std::move(env);
    options.env.emplace_back("BROGH_SYSLOG_SOCKET", "/nonexistent/brogh-transcript.sock");
    options.env.emplace_back("LD_PRELOAD", FakeTime());
    // The calendar stands still (the same seed for every random choice, the same
    // stamps); the monotonic clock, which times the waits, runs.
    options.env.emplace_back("FAKETIME", "2026-03-14 12:00:00");
    options.env.emplace_back("DONT_FAKE_MONOTONIC", "1");
    options.env.emplace_back("FAKETIME_NO_CACHE", "1");
    options.env.emplace_back("XDG_RUNTIME_DIR", dir.Path());
    return std::make_unique<TerminalSession>(options);
  }

  // Both screens as they stand once `text` is on `watch`.
  void Step(const std::string& what, Channel& watch, const std::string& text, TerminalSession& sysop,
            Channel* caller) {
    if (!watch.WaitForText(text))
      throw Failure{"waited for \"" + text + "\":\n" + watch.Dump() + "sysop:\n" + sysop.Dump() +
                    "log:\n" + (std::filesystem::exists(dir.Path() + "/brogh.log") ? dir.Read("brogh.log") : "")};
    Channel& other = &watch == &sysop && caller ? static_cast<Channel&>(*caller) : sysop;
    if (&other != &watch && !other.WaitForText(text))
      throw Failure{"the other side did not show \"" + text + "\":\n" + other.Dump()};
    Settle(sysop, caller);
    std::string picture = "== sysop\n" + ScreenPicture(sysop);
    if (caller) picture += "== caller\n" + ScreenPicture(*caller);
    char number[16];
    std::snprintf(number, sizeof number, "%02d", ++steps_);
    Save(Prefix() + "step" + number + "-" + what, picture);
  }

  void End(TerminalSession& sysop, Channel* caller) {
    int code = sysop.WaitForExit();
    if (caller) caller->Drain();
    Save(Prefix() + "exit", std::to_string(code) + (sysop.TerminalModesRestored() ? "" : " modes") + "\n");
    Save(Prefix() + "sysop-final", ScreenPicture(sysop));
    if (caller) Save(Prefix() + "caller-bytes", WithoutSpinnerFrames(caller->Transcript()));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      std::string file = entry.path().filename();
      if (!entry.is_regular_file()) continue;
      std::string bytes = dir.Read(file);
      if (file == "brogh.log" || file == "brogh.log.old")
        bytes = WithoutProcessIds(bytes);
      Save(Prefix() + "file-" + file, bytes);
    }
  }

 private:
  std::string Prefix() const { return flavour_ + "-" + name_ + "-"; }
  std::string name_;
  std::string flavour_;
  int steps_ = 0;
};

void WriteRemoteConfig(const e2e::RunDir& dir, bool os2, const std::string& dropType) {
  e2e::ConfigFile config;
  config.dropType = dropType;
  if (os2) config.line4 = "5";
  config.playsPerDay = "3";
  config.logPath = "words.log";
  dir.WriteConfig(config);
  dir.WriteWords({{"CAT", "A |12small|07 pet"}});
}

// One move of a scripted visit: once `text` stands on the watched screen (and, when
// mirrored, on the other one) both screens are written out as the step's picture;
// then each piece of `keys` is typed on the typist's side, a write of its own. A move
// without a step name only types.
enum class Side { Caller, Sysop };
struct Move {
  const char* step;
  Side watch;
  const char* text;
  Side typist;
  std::vector<std::string> keys;
  bool mirrored = true;
  bool os2Only = false;
};

void Play(Visit& visit, const std::vector<Move>& moves, TerminalSession& sysop, Channel* caller, bool os2) {
  auto side = [&](Side which) -> Channel& { return which == Side::Caller && caller ? *caller : sysop; };
  for (const Move& move : moves) {
    if (move.os2Only && !os2) continue;
    if (*move.step) visit.Step(move.step, side(move.watch), move.text, sysop, move.mirrored ? caller : nullptr);
    for (const std::string& piece : move.keys) side(move.typist).SendKeys(piece);
  }
}

constexpr Side C = Side::Caller, S = Side::Sysop;

// A caller through DOOR.SYS on a serial line: every screen of the game, the daily
// limit, a word added with the line editor's keys and one refused, a chat with long
// lines from both sides, the sysop's keys, and the farewell.
const std::vector<Move> kFullVisit = {
    {"ansi", C, "Does your system support ANSI colour and graphics?", C, {"\r"}},
    {"title", C, "To continue.", C, {"\r"}},
    {"menu", C, "Make a selection", C, {"i"}},
    {"info", C, "To continue.", C, {"\r"}},
    {"menu2", C, "Make a selection", C, {"h"}},
    {"scores", C, "To continue.", C, {"\r"}},
    {"menu3", C, "Make a selection", C, {"p"}},
    {"round", C, "Hint:", C, {"xX"}},
    {"miss", S, "X", C, {"cat"}},
    {"won", C, "Want to try again? (Y/N):", C, {"y"}},
    {"round2", C, "Hint:", C, {"bdefghj"}},
    {"lost", C, "Want to try again? (Y/N):", C, {"n"}},
    {"menu4", C, "Make a selection", C, {"p"}},
    {"round3", C, "Hint:", C, {"q", "\x1b", "cat"}},
    {"won3", C, "Want to try again? (Y/N):", C, {"y"}},
    {"limit", C, "To continue.", C, {"\r"}},
    {"menu4b", C, "Make a selection", C, {"a"}},
    // Letters, a Backspace, a DEL and a word too long for the field.
    {"addword", C, "Max", C, {"dogz\b\x7f", "giexxxxxxxxxxxxxxxx\r"}},
    {"addhint", C, "Characters", C, {"A |14loyal\b\bal|07 friend\r"}},
    {"save", C, "Save?", C, {"\r"}},
    {"menu5", C, "Make a selection", C, {"a"}},
    // A digit and a cursor key: the word is refused.
    {"addword2", C, "Max", C, {"x1\x1b[Dy\r"}},
    {"rejected", C, "Make a selection", S, {"\x1b" "c"}},
    {"chat", C, "CHAT", S, {"Hello there caller, this is the sysop typing a rather long line to see it wrap over"}},
    {"chat-sysop", C, "wrap", C, {"and here is the caller answering with a line that is also long enough to wrap x"}},
    {"chat-caller", S, "enough", C, {"\b\b\b\rshort\r\r"}},
    {"", S, "", S, {"bye\b\b\bok\r"}},
    {"chat-lines", S, "ok", S, {"\x1b" "c"}},
    {"chat-end", C, "later", S, {}},
    // The os2 door's minute keys: two more, one less.
    {"", S, "", S, {"\x1b=", "\x1b=", "\x1b-"}, true, true},
    {"minutes", S, "Time Left: 61", S, {}, false, true},
    {"menu6", C, "Make a selection", C, {"q"}},
};

void FullVisit(const std::string& flavour) {
  bool os2 = flavour == "os2";
  Visit visit("full", flavour);
  WriteRemoteConfig(visit.dir, os2, "DOOR.SYS");
  std::filesystem::create_directory(visit.dir.Path() + "/drop");
  e2e::DoorSysFile doorSys;
  doorSys.node = "1";
  std::ofstream(visit.dir.Path() + "/drop/DOOR.SYS") << doorSys.Text();
  e2e::CallerPty caller;
  auto sysop = visit.Start({"/N1", "/D" + visit.dir.Path() + "/drop/"}, {{"BROGH_COM1", caller.SlavePath()}});
  Play(visit, kFullVisit, *sysop, &caller, os2);
  visit.End(*sysop, &caller);
}

// The sysop plays alone in local mode, correcting the name typed at the prompt.
const std::vector<Move> kLocalVisit = {
    {"name", S, "Enter your name", S, {"Quib\b\bib Q\r"}},
    {"ansi", S, "ANSI", S, {"\r"}},
    {"title", S, "continue", S, {"\r"}},
    {"menu", S, "selection", S, {"pdog"}},
    {"won", S, "(Y/N)", S, {"n"}},
    {"menu2", S, "selection", S, {"q"}},
};

// A sysop who says no to ANSI is sent back.
const std::vector<Move> kNoAnsiVisit = {
    {"name", S, "Enter your name", S, {"\r"}},
    {"ansi", S, "ANSI", S, {"n"}},
};

void SysopVisit(const std::string& flavour, const char* name, const e2e::ConfigFile& config,
                std::vector<std::string> args, const std::vector<Move>& moves) {
  Visit visit(name, flavour);
  visit.dir.WriteConfig(config);
  visit.dir.WriteWords({{"DOG", "Barks"}});
  auto sysop = visit.Start(std::move(args));
  Play(visit, moves, *sysop, nullptr, flavour == "os2");
  visit.End(*sysop, nullptr);
}

// DORINFO2.DEF for node 2, read from the folder /D names.
const std::vector<Move> kDorinfoVisit = {
    {"ansi", C, "ANSI", C, {"\r"}},
    {"title", C, "To continue.", C, {"\r"}},
    {"menu", C, "Make a selection", C, {"q"}},
};

void DorinfoVisit(const std::string& flavour) {
  bool os2 = flavour == "os2";
  Visit visit("dorinfo", flavour);
  WriteRemoteConfig(visit.dir, os2, "DORINFO.DEF");
  e2e::DorinfoFile dorinfo;
  dorinfo.minutesLeft = "7";
  visit.dir.Write("DORINFO2.DEF", dorinfo.Text());
  e2e::CallerPty caller;
  auto sysop = visit.Start({"/N2", "/D" + visit.dir.Path()}, {{"BROGH_COM1", caller.SlavePath()}});
  Play(visit, kDorinfoVisit, *sysop, &caller, os2);
  visit.End(*sysop, &caller);
}

// Start-ups that fail: what the sysop is told and what the log keeps.
void FailedStart(const std::string& flavour, const std::string& name, std::vector<std::string> args,
                 const std::string& dropType, bool withDoorSys) {
  Visit visit("fail-" + name, flavour);
  WriteRemoteConfig(visit.dir, flavour == "os2", dropType);
  if (withDoorSys) visit.dir.Write("DOOR.SYS", e2e::DoorSysFile{}.Text());
  e2e::CallerPty caller;
  auto sysop = visit.Start(args, {{"BROGH_COM1", caller.SlavePath()}});
  visit.End(*sysop, &caller);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: visit_transcript BUILD_DIR OUTPUT_DIR\n";
    return 2;
  }
  gBuild = std::filesystem::absolute(argv[1]);
  gOut = argv[2];
  std::filesystem::create_directories(gOut);
  try {
    for (std::string flavour : {"dos", "os2"}) {
      FullVisit(flavour);
      e2e::ConfigFile noWords;
      noWords.addWord = "FALSE";
      SysopVisit(flavour, "local", noWords, {"/L"}, kLocalVisit);
      SysopVisit(flavour, "noansi", e2e::ConfigFile{}, {}, kNoAnsiVisit);
      DorinfoVisit(flavour);
      FailedStart(flavour, "nodrop", {}, "DOOR.SYS", false);
      FailedStart(flavour, "baddir", {"/D/nowhere/at/all/"}, "DOOR.SYS", false);
      FailedStart(flavour, "badnode", {"/Nx"}, "DOOR.SYS", true);
      FailedStart(flavour, "unknown", {"/Q", "/N"}, "DOOR.SYS", true);
      FailedStart(flavour, "badtype", {}, "RBBS", true);
      std::cout << flavour << " done\n";
    }
  } catch (const Failure& f) {
    std::cerr << f.what << "\n";
    return 1;
  }
  return 0;
}
