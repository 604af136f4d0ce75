#include "door/doorstate.h"

DoorState Door;

std::string Cut255(std::string text) {
  if (text.size() > 255) text.resize(255);
  return text;
}
