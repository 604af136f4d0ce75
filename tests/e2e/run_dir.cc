#include "tests/e2e/run_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/terminal_session.h"

namespace e2e {
namespace {

std::string JoinLines(const std::vector<std::string>& lines, bool crlf) {
  std::string out;
  for (const auto& line : lines) out += line + (crlf ? "\r\n" : "\n");
  return out;
}

// A length-prefixed text field of the given capacity.
void PutText(std::string& out, const std::string& text, size_t capacity) {
  size_t len = std::min(text.size(), capacity);
  out += static_cast<char>(len);
  out += text.substr(0, len);
  out.append(capacity - len, '\0');
}

void PutInt(std::string& out, int64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

int64_t GetInt(const std::string& in, size_t at, int bytes, bool isSigned) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
  if (isSigned && bytes < 8 && (v >> (8 * bytes - 1)) & 1) v |= ~uint64_t{0} << (8 * bytes);
  return static_cast<int64_t>(v);
}

}  // namespace

std::string ConfigFile::Text() const {
  return JoinLines({bbsName, localUser, dropType, line4, line5, addWord, playsPerDay, logPath},
                   crlf);
}

std::string DoorSysFile::Text() const {
  std::vector<std::string> lines(52, "");
  auto set = [&](int n, const std::string& v) { lines[static_cast<size_t>(n - 1)] = v; };
  set(1, comPort);
  set(2, lockedRate);
  set(3, "8");
  set(4, node);
  set(5, lockedRate);
  for (int n : {6, 7, 8, 9}) set(n, "Y");
  set(10, userName);
  set(11, city);
  set(12, phone);
  set(13, phone);
  set(14, "SECRET");
  set(15, security);
  set(16, "12");
  set(17, "12/24/97");
  set(18, std::to_string(std::atoi(minutesLeft.c_str()) * 60));
  set(19, minutesLeft);
  set(20, graphics);
  set(21, "23");
  set(22, "Y");
  set(36, alias);
  return JoinLines(lines, crlf);
}

std::string DorinfoFile::Text() const {
  return JoinLines({"Quib's Test BBS", "SYSOP", "PERSON", comPort, rateLine, "0", firstName,
                    lastName, city, graphics, security, minutesLeft, "-1"},
                   crlf);
}

std::string WordFileBytes(const std::vector<WordEntry>& words) {
  std::string out;
  for (const auto& w : words) {
    PutText(out, w.word, 15);
    PutText(out, w.hint, 50);
  }
  return out;
}

std::vector<WordEntry> ParseWordFile(const std::string& bytes) {
  std::vector<WordEntry> out;
  for (size_t at = 0; at + 67 <= bytes.size(); at += 67) {
    size_t wordLen = std::min<size_t>(static_cast<unsigned char>(bytes[at]), 15);
    size_t hintLen = std::min<size_t>(static_cast<unsigned char>(bytes[at + 16]), 50);
    out.push_back({bytes.substr(at + 1, wordLen), bytes.substr(at + 17, hintLen)});
  }
  return out;
}

bool operator==(const WordEntry& a, const WordEntry& b) {
  return a.word == b.word && a.hint == b.hint;
}

std::ostream& operator<<(std::ostream& out, const WordEntry& w) {
  return out << "{" << w.word << ", " << w.hint << "}";
}

std::string ScoreFileBytes(const std::vector<ScoreEntry>& scores, bool wide) {
  int n = wide ? 4 : 2;
  std::string out;
  for (const auto& s : scores) {
    PutText(out, s.name, 25);
    PutInt(out, s.score, 4);
    PutInt(out, s.playsLeft, wide ? 4 : 2);
    for (int v : {s.day, s.month, s.year, s.hour, s.minute}) PutInt(out, v, n);
  }
  return out;
}

std::vector<ScoreEntry> ParseScoreFile(const std::string& bytes, bool wide) {
  const size_t size = wide ? 54 : 42;
  const int n = wide ? 4 : 2;
  std::vector<ScoreEntry> out;
  for (size_t at = 0; at + size <= bytes.size(); at += size) {
    ScoreEntry s;
    size_t len = std::min<size_t>(static_cast<unsigned char>(bytes[at]), 25);
    s.name = bytes.substr(at + 1, len);
    s.score = static_cast<int32_t>(GetInt(bytes, at + 26, 4, true));
    s.playsLeft = static_cast<int32_t>(GetInt(bytes, at + 30, wide ? 4 : 2, true));
    size_t p = at + (wide ? 34 : 32);
    int* fields[] = {&s.day, &s.month, &s.year, &s.hour, &s.minute};
    for (int* f : fields) {
      *f = static_cast<int>(GetInt(bytes, p, n, false));
      p += static_cast<size_t>(n);
    }
    out.push_back(s);
  }
  return out;
}

RunDir::RunDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brogh-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

RunDir::~RunDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void RunDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + PathOf(name));
}

std::string RunDir::Read(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool RunDir::Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

std::vector<std::string> RunDir::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void RunDir::CopyDemoWords() const {
  std::filesystem::copy_file(BuildPath("demo/words.dat"), PathOf("words.dat"),
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace e2e
