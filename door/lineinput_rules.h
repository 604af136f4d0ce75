#pragma once
// What each door revision does its own way in the edited line input
// (door/dos/lineinput.cc, door/os2/lineinput.cc); the input itself is door/lineinput.cc.

#include <cstdint>

// Whether the field takes the key (Enter, which ends the input, always counts);
// every other key is dropped unseen.
bool LineInputTakes(uint8_t key);
// Whether the key erases the character before the cursor.
bool LineInputErases(uint8_t key);
