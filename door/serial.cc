#include "door/serial.h"

#include "platform/idle.h"

namespace {
std::unique_ptr<SerialLink>& Link() {
  static std::unique_ptr<SerialLink> link;
  return link;
}
}  // namespace

void SetSerialLink(std::unique_ptr<SerialLink> link) {
  Link() = std::move(link);
  idle::Watch(idle::Source::Link, Link() ? Link()->WaitFd() : -1);
}

SerialLink* CurrentSerialLink() { return Link().get(); }

// Without a link every operation does no harm: nothing is sent, nothing arrives and
// there is no carrier (the exit handler may run after a failed open).
bool SerialOpen() {
  if (!Link()) return false;
  bool ok = Link()->Open();
  idle::Watch(idle::Source::Link, ok ? Link()->WaitFd() : -1);
  return ok;
}
void SerialSend(std::string_view text) {
  if (Link()) Link()->Send(text);
}
bool SerialCharReady() { return Link() && Link()->CharReady(); }
uint8_t SerialReadChar() { return Link() ? Link()->ReadChar() : 0; }
bool SerialCarrier() { return Link() && Link()->Carrier(); }
void SerialDropDtr() { SerialSetDtr(false); }
void SerialSetDtr(bool on) {
  if (Link()) Link()->SetDtr(on);
}
void SerialFlush() {
  if (Link()) Link()->Flush();
}
bool SerialSendQueued() { return Link() && Link()->SendQueued(); }
bool SerialInputBuffered() { return Link() && Link()->InputBuffered(); }
void SerialPurge() {
  if (Link()) Link()->Purge();
}
void SerialClose() {
  if (Link()) Link()->Close();
  idle::Watch(idle::Source::Link, -1);
}
