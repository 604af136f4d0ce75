// The DOS door's FOSSIL layer on Linux: the link for the caller's COM port (or the
// channel BROGH_LINK names).
#include "door/serial/fossil.h"

#include "door/doorstate.h"
#include "door/linkconfig.h"
#include "door/serial/buffered_link.h"

std::unique_ptr<SerialLink> MakeFossilLink() {
  serial::LinkSettings settings;
  CallerLink link = CurrentCallerLink();
  settings.channel.name = link.channel;
  // Only a port the sysop named runs at the drop file's rate; a channel the BBS hands
  // over is used as the BBS set it up.
  settings.channel.setRate = link.setRate;
  settings.channel.bitRate = Door.BitRate;
  return std::make_unique<serial::BufferedLink>(settings);
}
