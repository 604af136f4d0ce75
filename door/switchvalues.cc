#include "door/switchvalues.h"

#include "door/text.h"

std::optional<uint8_t> NodeNumberFrom(std::string_view text) {
  TextNumber number = TextToInt(UpperCase(std::string(text)));
  if (!number.ok || number.value < 1 || number.value > 255) return std::nullopt;
  return static_cast<uint8_t>(number.value);
}

std::optional<std::string> DropPathFrom(std::string_view text) {
  // The path keeps its case: Linux paths are case-sensitive.
  std::string path(text);
  if (path.empty() || path.back() != '/') path += '/';
  if (path.size() > kDropPathCapacity) return std::nullopt;
  return path;
}

SwitchError BadNodeNumberError(std::string_view text) {
  // A few characters are enough to recognise what was typed.
  constexpr size_t kShown = 20;
  return {"The node number you specified, \"" + std::string(text.substr(0, kShown)) + "\", is not valid!",
          "Valid node numbers are 1 to 255."};
}

SwitchError DropPathTooLongError() {
  return {"The Drop file path you specified is too long!",
          "It may hold at most " + std::to_string(kDropPathCapacity - 1) + " characters before the last \"/\"."};
}
