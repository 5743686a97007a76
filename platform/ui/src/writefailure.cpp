#include "platform/ui/writefailure.h"

#include <cstring>

namespace platform::ui {

std::string WriteFailure(const std::string& path, int error) {
  return error ? path + ": " + std::strerror(error) : path;
}

}  // namespace platform::ui
