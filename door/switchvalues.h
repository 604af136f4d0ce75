#pragma once
// The values of the door's command-line switches, checked. A value the door cannot
// hold exactly is refused (the start-up ends with an error naming it) instead of
// being wrapped or cut: a node number of 257 must not run as node 1's caller, and a
// cut drop path would read some other directory's drop file. Shared by the start-ups
// of both flavours; each shows the refusal in its own way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Capacity of the drop-file path, "/" included (a text of the door's state).
inline constexpr size_t kDropPathCapacity = 255;

// The node number of /N (or local mode's first argument): a number from 1 to 255 as
// the door's number rules read it ("12", "$FF"); nothing for anything else.
std::optional<uint8_t> NodeNumberFrom(std::string_view text);

// The drop-file directory of /D with its "/" at the end; nothing when that does not
// fit in the path's capacity.
std::optional<std::string> DropPathFrom(std::string_view text);

// The two lines of the start-up error for a refused value.
struct SwitchError {
  std::string first, second;
};
SwitchError BadNodeNumberError(std::string_view text);
SwitchError DropPathTooLongError();
