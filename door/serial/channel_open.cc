// Chooses the backend for a channel name: "stdio", "fd:N" (what the descriptor is
// decides: socket, terminal with or without modem lines, or a plain stream; never a
// listening socket), "connect:HOST:PORT", or a device path, which must be a terminal.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

#include "door/serial/channel.h"
#include "door/serial/channel_io.h"

namespace serial {
namespace {
constexpr std::string_view kFdPrefix = "fd:";
constexpr std::string_view kRawSuffix = ":raw";
constexpr std::string_view kConnectPrefix = "connect:";

bool HasModemLines(int fd) {
  int bits = 0;
  return ioctl(fd, TIOCMGET, &bits) == 0;
}

// A socket that waits for connections carries nobody's bytes: reading it fails at once.
bool IsListening(int fd) {
  int listening = 0;
  socklen_t size = sizeof listening;
  return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening != 0;
}

// "fd:N" or "fd:N:raw"; -1 for anything else after "fd:".
int ParseDescriptor(std::string_view digits, bool& raw) {
  raw = digits.ends_with(kRawSuffix);
  if (raw) digits.remove_suffix(kRawSuffix.size());
  int fd = -1;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty()) return -1;
  return fd;
}

std::unique_ptr<Channel> OpenDescriptor(int fd, bool raw, const ChannelRequest& request) {
  struct stat st {};
  if (!DescriptorOpen(fd) || fstat(fd, &st) != 0) return nullptr;
  if (S_ISSOCK(st.st_mode)) return IsListening(fd) ? nullptr : OpenSocketChannel(fd, !raw);
  if (isatty(fd)) {
    if (HasModemLines(fd)) return OpenSerialChannel(fd, false, request);
    return OpenPtyChannel(fd, false);
  }
  return OpenStreamChannel(fd);
}

std::unique_ptr<Channel> OpenDevice(const std::string& path, const ChannelRequest& request) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd)) {
    close(fd);
    return nullptr;
  }
  if (HasModemLines(fd)) return OpenSerialChannel(fd, true, request);
  return OpenPtyChannel(fd, true);
}
}  // namespace

std::unique_ptr<Channel> OpenChannel(const ChannelRequest& request) {
  std::string_view name = request.name;
  if (name.empty()) return nullptr;
  if (name == "stdio") return OpenStdioChannel();
  if (name.starts_with(kConnectPrefix)) return OpenConnectChannel(std::string(name.substr(kConnectPrefix.size())));
  if (name.starts_with(kFdPrefix)) {
    bool raw = false;
    int fd = ParseDescriptor(name.substr(kFdPrefix.size()), raw);
    return fd < 0 ? nullptr : OpenDescriptor(fd, raw, request);
  }
  return OpenDevice(request.name, request);
}

}  // namespace serial
