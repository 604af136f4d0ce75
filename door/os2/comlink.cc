#include "door/os2/comlink.h"

#include "door/linkconfig.h"
#include "door/serial/buffered_link.h"

std::unique_ptr<SerialLink> MakeComLink() {
  serial::LinkSettings settings;
  settings.channel.name = CurrentCallerLink().channel;
  settings.channel.setRate = false;
  settings.channel.keepLineFormat = true;
  return std::make_unique<serial::BufferedLink>(settings);
}
