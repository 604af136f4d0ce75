// mkwords: builds a words.dat from an editable text list.
//
//   mkwords LIST OUTPUT
//
// LIST has one word a line as WORD|hint. The line is split at its first bar only, so
// the hint may hold pipe colour codes ("|12red|07 things"). The word is 3 to 15
// capital letters A-Z; the hint 5 to 50 printable characters as stored. Blank lines
// and lines starting with # are skipped; a CR before the line end is ignored. Every
// bad line is reported as FILE:LINE: reason, and then nothing is written and the exit
// code is 1. OUTPUT is written under a temporary name and renamed when complete.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "game/wordfile.h"

namespace {

constexpr size_t kMinWordLength = 3;
constexpr size_t kMinHintLength = 5;

// Why the line cannot be a record, or empty when it is good.
std::string CheckRecord(const WordRecord& record, const std::set<std::string>& seen) {
  if (record.Word.size() < kMinWordLength || record.Word.size() > kWordCapacity)
    return "the word must have 3 to 15 letters";
  for (char c : record.Word)
    if (c < 'A' || c > 'Z') return "the word may hold only the capital letters A to Z";
  if (seen.count(record.Word)) return "the word " + record.Word + " is listed twice";
  if (record.Hint.size() < kMinHintLength) return "the hint must have at least 5 characters";
  if (record.Hint.size() > kHintCapacity)
    return "the hint has " + std::to_string(record.Hint.size()) + " characters, at most 50 fit";
  for (char c : record.Hint)
    if (c < 32 || c > 126) return "the hint may hold only printable ASCII characters";
  return {};
}

bool ReadList(const char* path, std::vector<WordRecord>& records) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "mkwords: cannot read " << path << "\n";
    return false;
  }
  std::set<std::string> seen;
  bool good = true;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto bar = line.find('|');
    std::string reason;
    WordRecord record;
    if (bar == std::string::npos) {
      reason = "no bar between the word and the hint";
    } else {
      record = WordRecord{line.substr(0, bar), line.substr(bar + 1)};
      reason = CheckRecord(record, seen);
    }
    if (!reason.empty()) {
      std::cerr << path << ":" << number << ": " << reason << "\n";
      good = false;
      continue;
    }
    seen.insert(record.Word);
    records.push_back(record);
  }
  if (good && records.empty()) {
    std::cerr << path << ": no words\n";
    good = false;
  }
  return good;
}

bool WriteRecords(const std::string& path, const std::vector<WordRecord>& records) {
  std::string staged = path + ".new";
  {
    std::ofstream out(staged, std::ios::binary | std::ios::trunc);
    unsigned char bytes[kWordRecordSize];
    for (const WordRecord& record : records) {
      EncodeWordRecord(record, bytes);
      out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    out.close();
    if (!out) {
      std::cerr << "mkwords: cannot write " << staged << "\n";
      std::remove(staged.c_str());
      return false;
    }
  }
  if (std::rename(staged.c_str(), path.c_str()) != 0) {
    std::cerr << "mkwords: cannot rename " << staged << " to " << path << "\n";
    std::remove(staged.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkwords LIST OUTPUT\n";
    return 2;
  }
  std::vector<WordRecord> records;
  if (!ReadList(argv[1], records)) return 1;
  if (!WriteRecords(argv[2], records)) return 1;
  return 0;
}
