// How long a test waits for a program to show what it waits for (a window, a frame, its end) before
// it takes the program for hung: a bound for a program that hangs, not a measure of one. On a
// machine busy with eight times as many other processes as it has cores each process has a tenth of
// a core, and a step that takes seconds on a quiet machine takes a minute or more.
#pragma once

#include <chrono>

namespace systest {

inline constexpr std::chrono::seconds kPatience{300};

}  // namespace systest
