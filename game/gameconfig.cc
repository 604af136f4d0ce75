#include "game/gameconfig.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "door/doorstate.h"
#include "door/text.h"
#include "game/scorefile.h"
#include "platform/files.h"
#include "platform/programend.h"

namespace {
// The log path is kept whole: a path cut to the 79 characters of the original's text
// would name another file, and the log would go there without a word.
constexpr size_t kWholeLine = std::string::npos;
constexpr char kDosEndOfFile = 26;  // Ctrl-Z: the end of a DOS text file

// A cursor over the file's text with the line rules of a text file: a line ends at
// LF, and a CR just before the LF belongs to the line end.
class ConfigText {
 public:
  explicit ConfigText(std::string_view text) : text_(text.substr(0, text.find(kDosEndOfFile))) {}

  // The rest of the current line, at most `keep` characters of it; moves to the next line.
  std::string Line(size_t keep) {
    size_t end = text_.find('\n', pos_);
    size_t stop = end == std::string_view::npos ? text_.size() : end;
    std::string_view line = text_.substr(pos_, stop - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    return std::string(line.substr(0, keep));
  }

  // The next token after blanks and line ends; the number token of a text file read.
  std::string_view Token() {
    while (pos_ < text_.size() && IsSeparator(text_[pos_])) ++pos_;
    size_t start = pos_;
    while (pos_ < text_.size() && !IsSeparator(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  std::string_view text_;
  size_t pos_ = 0;
};

int16_t PlaysPerDayFrom(std::string_view token) {
  if (token.empty()) return 0;  // the file ended before the number
  TextNumber number = TextToInt(token);
  if (!number.ok || number.value < INT16_MIN || number.value > INT16_MAX) {
    throw RunTimeError{kInvalidNumericFormat};
  }
  return static_cast<int16_t>(number.value);
}
}  // namespace

GameConfig ParseGameConfig(std::string_view text) {
  ConfigText config(text);
  for (int line = 1; line <= 5; ++line) config.Line(5);
  GameConfig result;
  result.AddWordEnabled = config.Line(5) == "TRUE";
  result.PlaysPerDay = PlaysPerDayFrom(config.Token());
  config.Line(0);  // the rest of the number's line
  result.LogPath = config.Line(kWholeLine);
  return result;
}

void ReadGameConfig() {
  std::string name = Door.ConfigFileName.empty() ? std::string(kConfigFileName) : Door.ConfigFileName;
  // Read as the door read its own lines: a plain file, the first 64 KiB at most.
  SmallFile file = ReadSmallFile(name);
  switch (file.status) {
    case SmallFileStatus::Read: break;
    case SmallFileStatus::Missing: FailFileError(ENOENT);
    case SmallFileStatus::NotAPlainFile: FailFileError(EISDIR);
    case SmallFileStatus::Unopenable:
    case SmallFileStatus::ReadFailed: FailFileError(file.error);
  }
  Game.Config = ParseGameConfig(file.bytes);
}
