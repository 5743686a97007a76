// The tail that every opener of a regular file shares: the file is opened non-blocking, so that a
// pipe or a device at its name opens at once instead of waiting, then checked with fstat on the
// descriptor itself, so that the file used is the file checked.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform::sys {

// fd kept when it is a regular file of at most maxBytes, and made blocking again for its reader or
// writer; otherwise closed. The descriptor, or -1 with errno set: fstat's own error, EINVAL for
// anything but a regular file, EFBIG for one too large. A descriptor below 0 comes back as it is.
int KeepIfRegular(int fd, std::uint64_t maxBytes);

// A stream on fd opened with mode (fdopen's); null, with fd closed, when fdopen fails or fd is
// below 0.
FILE* StreamOn(int fd, const char* mode);

}  // namespace platform::sys
