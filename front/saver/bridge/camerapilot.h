// CRCameraPilot: the predefined camera journeys of the screen saver. A journey is a table of 16
// engine input codes, chosen by the journey's name; every six steps a pseudo-random generator
// (a 32-bit linear congruential one) picks the next entry.
#pragma once

#include <cstdint>

class CRCameraPilot {
 public:
  static constexpr int kTableLength = 16;
  static constexpr int kStepsPerPick = 6;

  // State 1, multiplier 1, increment 1, the "Camera moves, view stationary" table, index 0, no
  // steps left.
  int CPInitialise();
  // Chooses the table by the journey's name (an unknown name is "Camera moves, view
  // stationary") and seeds the generator: state seed, multiplier 4211, increment 64517.
  int CPSetMode(const char* name, uint32_t seed);
  // The next command and its modifier bits (3 for the movement commands 3 to 8 and 41 to 44,
  // else 0). A new entry is picked when no steps are left, and lasts six steps.
  int CPNextCommand(int* command, int* modifiers);
  // Advances the generator: an index below the table's length.
  int CPRandom();

  // The modifier bits that go with a command: 3 for the movement commands, else 0.
  static int CPModifiersOf(int command);

 private:
  uint32_t state = 1, multiplier = 1, increment = 1;
  const int* table = nullptr;
  int index = 0;
  int stepsLeft = 0;
};
