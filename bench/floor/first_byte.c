/* The floor for start-up: writes one byte to its output at once, then waits to be ended. */
#include <unistd.h>

int main(void) {
  if (write(1, "x", 1) != 1) return 1;
  pause();
  return 0;
}
