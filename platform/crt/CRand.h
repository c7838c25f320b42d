// The C runtime's pseudo-random generator as the game's data and tuning assume it:
// state = state x 214013 + 2531011, result = bits 16 to 30 of the state (0 to 32767).
// The C library's own rand() differs between systems, so it is never used.
#pragma once

namespace crt {

constexpr int RAND_MAX_VALUE = 32767;

// Sets the generator's state.
void srand(unsigned int seed);

// Advances the generator and returns a value from 0 to 32767.
int rand();

}  // namespace crt
