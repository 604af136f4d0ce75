// A words.dat that is no plain file (a FIFO without a writer, a device, a directory):
// vorblan says so on its top line and ends at once with exit code 1, and no open of
// the word file, by the editor or the game, ever waits on it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "editor/editorprogram.h"
#include "game/wordfile.h"
#include "platform/programend.h"
#include "tests/unit/editor_fixture.h"

namespace {

std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

struct Kind {
  const char* what;
  std::function<int(const char*)> make;
  int openForWriting;  // errno of an open for reading and writing
};

const Kind kKinds[] = {
    {"a FIFO without a writer", [](const char* name) { return mkfifo(name, 0666); }, EACCES},
    {"a device (a link to one)", [](const char* name) { return symlink("/dev/null", name); }, EACCES},
    {"a directory", [](const char* name) { return mkdir(name, 0755); }, EISDIR},  // the kernel's own word
};

TEST_F(EditorTest, WordFileThatIsNoPlainFileEndsTheEditorAtOnce) {
  for (const Kind& kind : kKinds) {
    for (const char* name : {"words.dat", "WORDS.DAT"}) {
      ASSERT_EQ(kind.make(name), 0) << kind.what;
      ConsoleClear();
      Keys("");
      alarm(5);  // an editor waiting in the open fails here instead of hanging the run
      int code = -1;
      try {
        EditorMain();
      } catch (const ProgramEnd& end) {
        code = end.code;
      }
      alarm(0);
      EXPECT_EQ(code, 1) << kind.what << " " << name;
      EXPECT_EQ(Row(1), Padded(" The data file (WORDS.DAT) is not a plain file!")) << kind.what;
      EXPECT_EQ(LeftoverKeys(), kSpareKeys) << "no key is read";
      ASSERT_EQ(remove(name), 0);
    }
  }
}

TEST_F(EditorTest, WordFileOpensRefuseWhatIsNoPlainFileWithoutWaiting) {
  for (const Kind& kind : kKinds) {
    ASSERT_EQ(kind.make("words.dat"), 0) << kind.what;
    alarm(5);
    WordFile file;
    errno = 0;
    EXPECT_FALSE(file.OpenForReading()) << kind.what;
    EXPECT_EQ(errno, EACCES) << kind.what;
    EXPECT_FALSE(file.OpenExisting()) << kind.what;
    EXPECT_EQ(errno, kind.openForWriting) << kind.what;
    alarm(0);
    ASSERT_EQ(remove("words.dat"), 0);
  }
  // A link to a plain file is the word file.
  WriteWords(Numbered(2), "", "real.dat");
  ASSERT_EQ(symlink("real.dat", "words.dat"), 0);
  WordFile file;
  ASSERT_TRUE(file.OpenExisting());
  EXPECT_EQ(file.Count(), 2);
}

}  // namespace
