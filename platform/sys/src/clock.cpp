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
  return localtime_r(&now, &out) != nullptr;
}

void SetLocalTimeSource(std::function<bool(std::tm&)> source) { Source() = std::move(source); }

uint32_t TickCount() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

}  // namespace platform::sys
