#include "door/text.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace {
std::string Cut(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}
}  // namespace

std::string SplitAt(char sep, std::string& text) {
  auto p = text.find(sep);
  if (p == std::string::npos) {
    std::string head = std::move(text);
    text.clear();
    return head;
  }
  std::string head = text.substr(0, p);
  text.erase(0, p + 1);
  return head;
}

std::string TrimLeft(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::string(text.substr(i));
}

std::string TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

std::string TrimBoth(std::string_view text) { return TrimRight(TrimLeft(text)); }

uint8_t VisibleLength(std::string_view text) {
  unsigned length = static_cast<unsigned>(text.size());
  for (char c : text)
    if (c == '|') length -= 3;
  return static_cast<uint8_t>(length & 0xFF);
}

std::string CenterText(std::string_view text) {
  int pad = 40 - VisibleLength(text) / 2;
  if (pad < 1) return std::string(text);
  return Cut(std::string(static_cast<size_t>(pad), ' ') + std::string(text));
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

std::string IntToText(int16_t n) { return std::to_string(n); }
std::string WordToText(uint16_t n) { return std::to_string(n); }

TextNumber TextToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return {};
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    if (++i == text.size()) return {};
  }
  int64_t value = 0;
  if (text[i] == '$') {
    if (++i == text.size()) return {};
    uint64_t bits = 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      int digit = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                           : -1;
      if (digit < 0) return {};
      bits = bits * 16 + static_cast<uint64_t>(digit);
      if (bits > 0xFFFFFFFFull) return {};
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(bits));
    if (negative) value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
    return {static_cast<int32_t>(value), true};
  }
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return {};
    value = value * 10 + (c - '0');
    if (value > 2147483648LL) return {};
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return {};
  return {static_cast<int32_t>(value), true};
}

bool FileExists(const std::string& name) {
  std::string path = ResolveFileName(name);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return access(path.c_str(), R_OK) == 0;
}

// A file only: a folder of that name stays, as it would on the system the door comes from.
void EraseFile(const std::string& name) { unlink(ResolveFileName(name).c_str()); }
