#include "door/serial/fossil_rates.h"

namespace serial {

speed_t SpeedForBitRate(uint16_t bitRate) {
  switch (bitRate) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 57600: return B57600;
    default: return bitRate <= 38400 ? B38400 : B115200;
  }
}

}  // namespace serial
