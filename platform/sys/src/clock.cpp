#include "platform/sys/clock.h"

#include <chrono>

namespace platform::sys {
namespace {
std::function<bool(std::tm&)>& Source() {
  static std::function<bool(std::tm&)> source;
  return source;
}
}  // namespace

bool LocalTime(std::tm& out) {
  if (Source()) return Source()(out);
  std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return false;
  // Every item's statements read the time each frame: convert each second once, and look again
  // at which zone is local (tzset reads the zone file's state) no more often.
  thread_local std::time_t lastTime = static_cast<std::time_t>(-1);
  thread_local std::tm lastLocal{};
  if (now != lastTime) {
    tzset();
    if (!localtime_r(&now, &lastLocal)) return false;
    lastTime = now;
  }
  out = lastLocal;
  return true;
}

void SetLocalTimeSource(std::function<bool(std::tm&)> source) { Source() = std::move(source); }

namespace {
std::function<std::time_t()>& SecondsSource() {
  static std::function<std::time_t()> source;
  return source;
}
}  // namespace

std::time_t CurrentTime() { return SecondsSource() ? SecondsSource()() : std::time(nullptr); }

void SetCurrentTimeSource(std::function<std::time_t()> source) { SecondsSource() = std::move(source); }

namespace {
std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}
}  // namespace

uint32_t TickCount() {
  if (TickSource()) return TickSource()();
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void SetTickCountSource(std::function<uint32_t()> source) { TickSource() = std::move(source); }

}  // namespace platform::sys
