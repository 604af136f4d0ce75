#pragma once
// The serial operations the door layer calls to reach the caller. Each flavour puts a
// link behind them at start-up (the dos flavour its FOSSIL layer over the Linux
// channels, tests an in-memory link). While Door.LocalOnly is set none of them is
// called. Sends are fire-and-forget and receiving is by polling: nothing here waits
// for input, and no result of a send is looked at beyond whether bytes went out.

#include <cstdint>
#include <memory>
#include <string_view>

class SerialLink {
 public:
  virtual ~SerialLink() = default;
  virtual bool Open() = 0;
  virtual void Send(std::string_view bytes) = 0;
  virtual bool CharReady() = 0;
  virtual uint8_t ReadChar() = 0;
  virtual bool Carrier() = 0;
  virtual void SetDtr(bool on) = 0;
  virtual void Flush() = 0;  // returns when every queued byte has been sent
  virtual void Purge() = 0;  // throws queued output away
  // Puts queued output on its way without waiting for the device to send it; true
  // when bytes went out.
  virtual bool SendQueued() { return false; }
  // A byte already taken in from the line and not yet read (the line is not asked).
  virtual bool InputBuffered() const { return false; }
  virtual void Close() = 0;
  // Descriptor that becomes readable when input may be waiting, or -1.
  virtual int WaitFd() const { return -1; }
};

// Puts a link in place (or none); the previous one is dropped.
void SetSerialLink(std::unique_ptr<SerialLink> link);
SerialLink* CurrentSerialLink();

bool SerialOpen();
void SerialSend(std::string_view text);
bool SerialCharReady();
uint8_t SerialReadChar();
bool SerialCarrier();
void SerialDropDtr();
void SerialSetDtr(bool on);
void SerialFlush();
// Puts what is queued for the caller on its way; true when bytes went out.
bool SerialSendQueued();
bool SerialInputBuffered();
void SerialPurge();
void SerialClose();

// Idle time: on Linux the door's waits block in poll until something can happen, so
// giving up the time slice only looks for a termination signal.
void DetectMultitasker();
void GiveTimeSlice();

// The exit handler installed by DoorInit: resets the caller's colours while the
// caller is connected, releases the port, then passes control on.
void DoorExit();
