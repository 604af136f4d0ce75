#pragma once
// The DOS door's line rates. BitRate is the low 16 bits of the drop file's rate:
// 300 to 19200 from the FOSSIL rate table, any other value up to 38400 (0 included)
// runs at 38400, 57600 (E100h) at 57600, and every larger value, 49664 (C200h, the
// low half of 115200) among them, at 115200.

#include <termios.h>

#include <cstdint>

namespace serial {

speed_t SpeedForBitRate(uint16_t bitRate);

}  // namespace serial
