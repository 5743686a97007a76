#include "platform/media/cddrive.h"

#include <gtest/gtest.h>

namespace {

// A drive the machine does not have: it cannot be taken, and every action fails without one.
TEST(CdDrive, ADriveThatIsNotThereDoesNothing) {
  const auto drive = platform::media::MakeCdDrive(64);
  ASSERT_NE(drive, nullptr);
  EXPECT_FALSE(drive->Open());
  int track = -1;
  EXPECT_FALSE(drive->Play() || drive->Stop() || drive->Pause() || drive->PlayTrack(1) ||
               drive->CurrentTrack(&track) || drive->Eject() || drive->CloseDoor());
  EXPECT_EQ(track, -1);
  drive->Close();
}

}  // namespace
