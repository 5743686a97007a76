#include "platform/sys/savetarget.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

// The umask is read, never set: a file another thread makes meanwhile gets the user's mask.
TEST(SaveTarget, TheUmaskIsReadWithoutBeingChanged) {
  const mode_t before = umask(022);
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{027}, mode_t{0}, mode_t{0777}}) {
    umask(mask);
    EXPECT_EQ(platform::sys::CurrentUmask(), mask);
    EXPECT_EQ(platform::sys::NewFileMode(), 0666 & ~mask);
    EXPECT_EQ(umask(mask), mask);  // still the mask set above
  }
  umask(before);
}
