#pragma once
// The word file "words.dat": a plain sequence of 67-byte records, no header.
// Record n starts at byte 67 n; a record is the word (a length byte and 15 character
// bytes) and the hint (a length byte and 50 character bytes). Bytes past a length
// carry no meaning. A trailing partial record is not a record: it is never read,
// and the count ignores it. Shared by the game and the editor.

#include <cstdint>
#include <string>

inline constexpr size_t kWordRecordSize = 67;
inline constexpr size_t kWordCapacity = 15;
inline constexpr size_t kHintCapacity = 50;
inline constexpr const char* kWordFileName = "words.dat";
inline constexpr const char* kTempFileName = "temp.$$$";

struct WordRecord {
  std::string Word;  // at most 15 characters
  std::string Hint;  // at most 50 characters
};

void EncodeWordRecord(const WordRecord& record, unsigned char out[kWordRecordSize]);
WordRecord DecodeWordRecord(const unsigned char in[kWordRecordSize]);

// An open word file. Any file error past the open ends the program with a run-time error.
class WordFile {
 public:
  WordFile() = default;
  ~WordFile();
  WordFile(WordFile&& other) noexcept;
  WordFile& operator=(WordFile&& other) noexcept;
  WordFile(const WordFile&) = delete;
  WordFile& operator=(const WordFile&) = delete;

  // Opens an existing file for reading and writing; false (errno set) when it is
  // missing or cannot be opened. A name that stands for no plain file (a FIFO, a
  // device, a directory) is refused at once, never waited on (EACCES).
  bool OpenExisting(const std::string& name = kWordFileName);
  // Opens an existing file for reading only (a listing), refused as above.
  bool OpenForReading(const std::string& name = kWordFileName);
  // Creates the file empty (emptying an existing one).
  void Create(const std::string& name = kWordFileName);
  bool IsOpen() const { return fd_ >= 0; }

  int32_t Count() const;
  WordRecord Read(int32_t n) const;
  void Write(int32_t n, const WordRecord& record);
  void Append(const WordRecord& record);  // after the last whole record
  // Makes sure what was written is on disk (before the file replaces another).
  void Sync();
  void Close();

  static void Delete(const std::string& name = kWordFileName);

 private:
  int fd_ = -1;
};
