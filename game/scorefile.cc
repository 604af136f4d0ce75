#include "game/scorefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "door/doorstate.h"
#include "door/output.h"
#include "door/text.h"
#include "game/filebytes.h"
#include "game/gamesession.h"
#include "game/wordfile.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/programend.h"

namespace {
// Score sits at 26 in both layouts; the fields after it are 2 or 4 bytes wide.
constexpr size_t kScoreAt = kNameCapacity + 1;
constexpr size_t kPlaysLeftAt = kScoreAt + 4;
constexpr size_t kFieldWidth = kOs2Build ? 4 : 2;

void PutLittleEndian(unsigned char* at, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t GetLittleEndian(const unsigned char* at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

const unsigned char* RecordAt(const std::string& bytes, size_t index) {
  return reinterpret_cast<const unsigned char*>(bytes.data()) + index * kScoreRecordSize;
}

size_t WholeRecords(const std::string& bytes) { return bytes.size() / kScoreRecordSize; }

std::string_view NameOf(const unsigned char* record) {
  return std::string_view(reinterpret_cast<const char*>(record + 1),
                          std::min<size_t>(record[0], kNameCapacity));
}

int32_t ScoreOf(const unsigned char* record) {
  return static_cast<int32_t>(GetLittleEndian(record + kScoreAt, 4));
}

bool IsToday(const ScoreRecord& record, const LocalTime& today) {
  return record.Day == today.day && record.Month == today.month && record.Year == today.year;
}

// Stops with a run-time error after a failed step of a rewrite; the rewrite has
// already removed its staging file, and "scores.dat" is as it was.
[[noreturn]] void FailRewrite() { FailFileError(errno); }

// A score file nobody may write (no write permission bit, or none for this process)
// is the sysop's choice to freeze the table: every caller, new or known, is told so
// before playing, instead of a new caller failing and a known one replacing it.
bool ScoreFileReadOnly() { return FileWriteProtected(kScoreFileName); }

[[noreturn]] void RefuseReadOnlyScoreFile() {
  DoorWritePipeLn("");
  DoorWritePipeLn("|12The score file can't be written: scores can't be saved. Please tell the sysop.|07");
  FailFileError(EACCES);
}

// Writes a fresh record for the caller after the last whole record (over a torn
// tail, if any); the caller holds the shared-files lock.
void AppendFreshRecord() {
  Game.WorkingRecord = ScoreRecord{PlayerKey(), 0, Game.Config.PlaysPerDay, 0, 0, 0, 0, 0};
  int fd = open(ResolveFileName(kScoreFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) FailFileError(errno);
  struct stat st {};
  int error = fstat(fd, &st) == 0 ? 0 : errno;
  if (error == 0) {
    off_t at = st.st_size - st.st_size % static_cast<off_t>(kScoreRecordSize);
    unsigned char raw[kScoreRecordSize];
    EncodeScoreRecord(Game.WorkingRecord, raw);
    ssize_t put = pwrite(fd, raw, sizeof raw, at);
    if (put < 0) error = errno;
    else if (put != static_cast<ssize_t>(sizeof raw)) error = ENOSPC;
  }
  close(fd);
  if (error != 0) FailFileError(error);
}

// The score file open for reading; -1 when there is none. Any other failure to open
// it ends the program with a run-time error.
int OpenScoreFile() {
  int fd = open(ResolveFileName(kScoreFileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) FailFileError(errno);
  return fd;
}

void CreateEmptyScoreFile() {
  int fd = open(ResolveFileName(kScoreFileName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) FailFileError(errno);
  close(fd);
}
}  // namespace

void EncodeScoreRecord(const ScoreRecord& record, unsigned char out[kScoreRecordSize]) {
  std::memset(out, 0, kScoreRecordSize);
  size_t length = std::min(record.Name.size(), kNameCapacity);
  out[0] = static_cast<unsigned char>(length);
  std::memcpy(out + 1, record.Name.data(), length);
  PutLittleEndian(out + kScoreAt, static_cast<uint32_t>(record.Score), 4);
  const uint32_t fields[] = {static_cast<uint32_t>(static_cast<int32_t>(record.PlaysLeft)),
                             record.Day, record.Month, record.Year, record.Hour, record.Minute};
  unsigned char* at = out + kPlaysLeftAt;
  for (uint32_t value : fields) {
    PutLittleEndian(at, value, kFieldWidth);
    at += kFieldWidth;
  }
}

ScoreRecord DecodeScoreRecord(const unsigned char in[kScoreRecordSize]) {
  ScoreRecord record;
  record.Name = std::string(NameOf(in));
  record.Score = ScoreOf(in);
  // The game holds these as 16-bit numbers; the os2 layout's upper halves are only
  // the sign or zero extension.
  const unsigned char* at = in + kPlaysLeftAt;
  auto next = [&at] {
    auto value = static_cast<uint16_t>(GetLittleEndian(at, kFieldWidth) & 0xFFFF);
    at += kFieldWidth;
    return value;
  };
  record.PlaysLeft = static_cast<int16_t>(next());
  record.Day = next();
  record.Month = next();
  record.Year = next();
  record.Hour = next();
  record.Minute = next();
  return record;
}

std::vector<ScoreRecord> ReadScoreFile(const std::string& name) {
  std::string bytes;
  if (!ReadFileIfPresent(name, bytes)) FailFileError(ENOENT);
  std::vector<ScoreRecord> records;
  records.reserve(WholeRecords(bytes));
  for (size_t i = 0; i < WholeRecords(bytes); ++i) records.push_back(DecodeScoreRecord(RecordAt(bytes, i)));
  return records;
}

std::string PlayerKey() { return Door.UserName.substr(0, kNameCapacity); }

void LoadPlayerRecord() {
  SharedFilesLock lock;
  // A staging file left by a save that was cut short is never used.
  EraseFile(kTempFileName);

  if (ScoreFileReadOnly()) RefuseReadOnlyScoreFile();

  const std::string key = PlayerKey();
  bool found = false;
  OpenedFile scores(OpenScoreFile());
  if (scores.IsOpen()) {
    ForEachRecord(scores.Get(), kScoreRecordSize, [&](const unsigned char* record, off_t) {
      if (NameOf(record) != key) return true;
      Game.WorkingRecord = DecodeScoreRecord(record);
      found = true;
      return false;
    });
  } else {
    CreateEmptyScoreFile();
  }

  const int16_t perDay = Game.Config.PlaysPerDay;
  if (!found) {
    AppendFreshRecord();
    Game.PlaysLeft = perDay;
    return;
  }
  int16_t left = IsToday(Game.WorkingRecord, Now()) ? Game.WorkingRecord.PlaysLeft : perDay;
  Game.PlaysLeft = left < -1 ? perDay : left;
}

void AppendPlayerRecord() {
  SharedFilesLock lock;
  AppendFreshRecord();
}

// One pass over the file through a fixed buffer: the runs of records that stay are
// copied into the new file as they stand (in the kernel where it can), the caller's
// record is encoded once and goes last.
void SaveScore(int16_t points, int16_t misses) {
  const int32_t bonus = misses == 0 ? 5 : 0;
  const std::string key = PlayerKey();
  SharedFilesLock lock;
  // Made read-only while the caller played: refused as at the start of the visit.
  if (ScoreFileReadOnly()) RefuseReadOnlyScoreFile();

  OpenedFile old(OpenScoreFile());
  const bool existed = old.IsOpen();
  // Staged in "temp.$$$" beside the file and renamed over it: a crash at any moment
  // leaves the old or the new whole file.
  StagedRewrite rewrite(kScoreFileName, kTempFileName);
  if (!rewrite.Open()) FailRewrite();

  off_t runStart = 0;
  size_t runLength = 0;  // records kept as they stand, in bytes
  auto endRun = [&] {
    if (runLength > 0 && !rewrite.CopyRange(old.Get(), runStart, runLength)) FailRewrite();
    runLength = 0;
  };
  int16_t total = 0;
  bool found = false;
  if (existed) {
    ForEachRecord(old.Get(), kScoreRecordSize, [&](const unsigned char* record, off_t at) {
      const bool mine = NameOf(record) == key;
      // Other players' records stay byte for byte; those scoring 0 are dropped.
      if (!mine && ScoreOf(record) != 0) {
        if (runLength == 0) runStart = at;
        runLength += kScoreRecordSize;
        return true;
      }
      endRun();
      if (!mine) return true;
      // Several records under one key collapse into one; the sum wraps at 16 bits.
      uint32_t sum = static_cast<uint32_t>(std::max<int16_t>(total, 0)) +
                     static_cast<uint32_t>(ScoreOf(record)) + static_cast<uint32_t>(points) +
                     static_cast<uint32_t>(bonus);
      total = static_cast<int16_t>(static_cast<uint16_t>(sum));
      found = true;
      return true;
    });
  }
  endRun();
  if (!found) total = static_cast<int16_t>(static_cast<uint16_t>(points + bonus));

  const LocalTime now = Now();
  Game.WorkingRecord = ScoreRecord{key,
                                   total,
                                   Game.PlaysLeft,
                                   static_cast<uint16_t>(now.day),
                                   static_cast<uint16_t>(now.month),
                                   static_cast<uint16_t>(now.year),
                                   static_cast<uint16_t>(now.hour),
                                   static_cast<uint16_t>(now.minute)};
  unsigned char raw[kScoreRecordSize];
  EncodeScoreRecord(Game.WorkingRecord, raw);
  // A file that was missing gets the caller's record only when it scores.
  if ((existed || total != 0) && !rewrite.Write(raw, sizeof raw)) FailRewrite();
  if (!rewrite.Commit()) FailRewrite();
}
