// The unit tests end programs on purpose; their reports to the sysop must reach
// neither the machine's system log nor the test output.
#include <cstdlib>

#include "platform/syslog.h"

namespace {
struct QuietSysopLog {
  QuietSysopLog() {
    setenv("BROGH_SYSLOG_SOCKET", "/nonexistent/brogh-unit-tests.sock", 1);
    AllowStandardErrorReports(false);
  }
} quiet;
}  // namespace
