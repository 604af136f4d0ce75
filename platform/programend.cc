#include "platform/programend.h"

#include <atomic>
#include <cerrno>

namespace {
// Read by a wait on one thread while another may be ending the program.
std::atomic<bool> ending{false};
}

void EndProgram(int code) { throw ProgramEnd{code}; }

void FailFileError(int errnoValue) { throw RunTimeError{DosErrorNumber(errnoValue)}; }

int DosErrorNumber(int errnoValue) {
  switch (errnoValue) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: case EISDIR: return 5;
    case EBADF: return 6;
    case ENOSPC: case EDQUOT: case EFBIG: return 101;
    case EIO: return 100;
    default: return 100;
  }
}

bool ProgramEnding() { return ending; }
void MarkProgramEnding() { ending = true; }
