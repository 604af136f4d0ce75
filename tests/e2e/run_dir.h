#pragma once
// A door's working directory for one end-to-end test: a fresh temporary folder with
// whatever files the test writes there (brogh.cfg, words.dat, drop files), removed
// again afterwards. The file builders write what a sysop or a BBS would.

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// brogh.cfg, line by line.
struct ConfigFile {
  std::string bbsName = "Quib's Test BBS";
  std::string localUser = "Test Sysop";
  std::string dropType = "LOCAL";
  std::string line4 = "0";  // dos: the bit rate; os2: the inactivity minutes (0: none)
  std::string line5;
  std::string addWord = "TRUE";
  std::string playsPerDay = "-1";
  std::string logPath = "NONE";
  bool crlf = true;

  std::string Text() const;
};

// DOOR.SYS as a BBS writes it (52 lines); only the fields the door reads are named.
struct DoorSysFile {
  std::string comPort = "COM1:";
  std::string lockedRate = "19200";
  std::string node = "1";
  std::string userName = "Jane Caller";
  std::string city = "Springfield, IL";
  std::string phone = "555-0100";
  std::string security = "100";
  std::string minutesLeft = "60";
  std::string graphics = "GR";
  std::string alias = "Janey";
  bool crlf = true;

  std::string Text() const;
};

// DORINFOn.DEF (13 lines).
struct DorinfoFile {
  std::string comPort = "COM1";
  std::string rateLine = "19200 BAUD,N,8,1";
  std::string firstName = "JANE";
  std::string lastName = "CALLER";
  std::string city = "Springfield, IL";
  std::string graphics = "1";
  std::string security = "100";
  std::string minutesLeft = "60";
  bool crlf = true;

  std::string Text() const;
};

struct WordEntry {
  std::string word;
  std::string hint;
};
// The 67-byte records of words.dat.
std::string WordFileBytes(const std::vector<WordEntry>& words);
std::vector<WordEntry> ParseWordFile(const std::string& bytes);
bool operator==(const WordEntry& a, const WordEntry& b);
std::ostream& operator<<(std::ostream& out, const WordEntry& w);

// One score record as the flavour stores it (42 or 54 bytes).
struct ScoreEntry {
  std::string name;
  int32_t score = 0;
  int32_t playsLeft = 0;
  int day = 0, month = 0, year = 0, hour = 0, minute = 0;
};
std::string ScoreFileBytes(const std::vector<ScoreEntry>& scores, bool wide);
std::vector<ScoreEntry> ParseScoreFile(const std::string& bytes, bool wide);

class RunDir {
 public:
  RunDir();
  ~RunDir();
  RunDir(const RunDir&) = delete;
  RunDir& operator=(const RunDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Names of the files in the folder, sorted.
  std::vector<std::string> Files() const;

  void WriteConfig(const ConfigFile& config) const { Write("brogh.cfg", config.Text()); }
  void WriteWords(const std::vector<WordEntry>& words) const {
    Write("words.dat", WordFileBytes(words));
  }
  // The demo word list the build makes.
  void CopyDemoWords() const;

 private:
  std::string path_;
};

}  // namespace e2e
