#include "editor/wordrewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"
#include "platform/programend.h"

namespace {
// The whole word file as it is now.
std::string ReadWordFileBytes() {
  int fd = OpenPlainFile(ResolveFileName(kWordFileName), O_RDONLY);
  if (fd < 0) FailFileError(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int saved = errno;
    close(fd);
    FailFileError(saved);
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      close(fd);
      FailFileError(saved);
    }
    if (n == 0) break;  // shorter than it was a moment ago
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  close(fd);
  return bytes;
}

bool SameRecord(const WordRecord& a, const WordRecord& b) { return a.Word == b.Word && a.Hint == b.Hint; }

std::string_view RecordAt(const std::string& bytes, size_t n) {
  return std::string_view(bytes).substr(n * kWordRecordSize, kWordRecordSize);
}

WordRecord DecodeAt(const std::string& bytes, size_t n) {
  return DecodeWordRecord(reinterpret_cast<const unsigned char*>(RecordAt(bytes, n).data()));
}

bool ShownRecordsInPlace(const WordEdits& edits, const std::string& bytes) {
  size_t count = bytes.size() / kWordRecordSize;
  size_t first = static_cast<size_t>(edits.first);
  if (edits.first < 0 || first + edits.decisions.size() > count) return false;
  for (size_t i = 0; i < edits.decisions.size(); ++i)
    if (!SameRecord(DecodeAt(bytes, first + i), edits.decisions[i].shown)) return false;
  return true;
}

// The new file: the records before the edited run, the run with the decisions
// applied, then every byte after it as it stands.
std::string ApplyEdits(const WordEdits& edits, const std::string& bytes) {
  size_t first = static_cast<size_t>(edits.first);
  std::string out = bytes.substr(0, first * kWordRecordSize);
  out.reserve(bytes.size());
  for (size_t i = 0; i < edits.decisions.size(); ++i) {
    const RecordDecision& decision = edits.decisions[i];
    if (decision.action == RecordDecision::Delete) continue;
    if (decision.action == RecordDecision::Replace && !SameRecord(decision.replacement, decision.shown)) {
      unsigned char record[kWordRecordSize];
      EncodeWordRecord(decision.replacement, record);
      out.append(reinterpret_cast<const char*>(record), sizeof record);
    } else {
      out.append(RecordAt(bytes, first + i));  // unchanged: the stored bytes as they are
    }
  }
  out.append(bytes, (first + edits.decisions.size()) * kWordRecordSize);
  return out;
}

}  // namespace

std::string EditorTempFileName() { return ResolveFileName(kTempFileName); }

bool RewriteWordFile(const WordEdits& edits) {
  SharedFilesLock lock;
  std::string bytes = ReadWordFileBytes();
  if (!ShownRecordsInPlace(edits, bytes)) return false;
  std::string rewritten = ApplyEdits(edits, bytes);
  // Staged in TEMP.$$$ beside the word file (the linked-to file when words.dat is a
  // link), keeping its owner, group and permissions where the system allows; a
  // failed write (a full disk) removes the staging file at once.
  StagedRewrite rewrite(kWordFileName, kTempFileName);
  if (!rewrite.Open() || !rewrite.Write(rewritten.data(), rewritten.size()) || !rewrite.Commit())
    FailFileError(errno);
  return true;
}

void ReplaceWordFile() {
  // The same in both builds: the staged file is synced and renamed over the word
  // file, never erasing or copying into it, so no instant finds it missing or half
  // written.
  if (!ReplaceFile(EditorTempFileName(), kWordFileName)) FailFileError(errno);
}
