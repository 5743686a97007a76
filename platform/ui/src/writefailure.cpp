/*
 * Returns the string that platform::sys::FileFailure makes from the path and error code.
 */
#include "platform/ui/writefailure.h"

#include "platform/sys/filefailure.h"

namespace platform::ui {

std::string WriteFailure(const std::string& path, int error) { return platform::sys::FileFailure(path, error); }

}  // namespace platform::ui
