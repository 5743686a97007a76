#include "camerapilot.h"

#include <cstring>

namespace {

struct Journey {
  const char* name;
  int commands[CRCameraPilot::kTableLength];
};

constexpr Journey kMovesStationary = {"Camera moves, view stationary",
                                      {3, 1, 3, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3}};
constexpr Journey kJourneys[] = {
    {"Camera moves, view changes", {7, 1, 4, 1, 1, 7, 8, 1, 1, 4, 1, 1, 1, 8, 4, 4}},
    kMovesStationary,
    {"Camera stationary, view changes", {7, 3, 4, 8, 3, 7, 8, 40, 58, 43, 44, 7, 8, 4, 4, 4}},
    {"Camera stationary, view stationary", {}},  // no input at all
};

constexpr uint32_t kMultiplier = 4211;
constexpr uint32_t kIncrement = 64517;
constexpr int kMovementBits = 3;

}  // namespace

int CRCameraPilot::CPInitialise() {
  *this = CRCameraPilot{};
  table = kMovesStationary.commands;
  return 1;
}

int CRCameraPilot::CPSetMode(const char* name, uint32_t seed) {
  table = kMovesStationary.commands;
  for (const Journey& journey : kJourneys)
    if (name && std::strcmp(name, journey.name) == 0) table = journey.commands;
  state = seed;
  multiplier = kMultiplier;
  increment = kIncrement;
  return 1;
}

int CRCameraPilot::CPNextCommand(int* command, int* modifiers) {
  if (!table) CPInitialise();
  if (stepsLeft <= 0) {
    index = CPRandom();
    stepsLeft = kStepsPerPick - 1;
  } else {
    --stepsLeft;
  }
  const int next = table[index];
  if (command) *command = next;
  if (modifiers) *modifiers = CPModifiersOf(next);
  return 1;
}

int CRCameraPilot::CPModifiersOf(int command) {
  const bool movement = (command >= 3 && command <= 8) || (command >= 41 && command <= 44);
  return movement ? kMovementBits : 0;
}

int CRCameraPilot::CPRandom() {
  state = state * multiplier + increment;  // wraps at 32 bits
  return static_cast<int>(((state ^ (state >> 16)) & 0xFFFF) % kTableLength);
}
