// The world-step benchmark's walled room in Irrlicht's collision response, for comparison: a square
// room of the given side, walked forward by the given step with a turn every 20 steps, the path
// starting again every pathSteps steps.
#pragma once

#include <memory>

class IrrlichtRoom {
 public:
  IrrlichtRoom(float side, float step, int pathSteps);
  ~IrrlichtRoom();
  IrrlichtRoom(const IrrlichtRoom&) = delete;
  IrrlichtRoom& operator=(const IrrlichtRoom&) = delete;
  // One step of the path (i counts the steps taken).
  void Step(int i);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};
