// Local time and the millisecond tick, behind a switch so that tests can set the date and time.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace platform::sys {

// Fills out with the local time; false when none can be had.
bool LocalTime(std::tm& out);

// Replaces the source of LocalTime (an empty function restores the system clock).
void SetLocalTimeSource(std::function<bool(std::tm&)> source);

// Seconds since 1970-01-01 UTC (time()); -1 when the clock cannot be read.
std::time_t CurrentTime();

// Replaces the source of CurrentTime (an empty function restores the system clock).
void SetCurrentTimeSource(std::function<std::time_t()> source);

// Milliseconds since an arbitrary start, monotonic (the tick count of the world's timer).
uint32_t TickCount();

// Replaces the source of TickCount (an empty function restores the system clock).
void SetTickCountSource(std::function<uint32_t()> source);

}  // namespace platform::sys
