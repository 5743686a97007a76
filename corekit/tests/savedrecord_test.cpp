#include "corekit/savedrecord.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/sys/readfile.h"
#include "scratch.h"

class SavedRecordRead : public ScratchTest {};

// A file's record taken as another reader reads it through the descriptor (a save's check of its
// world) is the record of its bytes, whatever that reader did: read it whole, stopped part way
// (the rest is read for the record alone), went back and read some again, or read nothing.
TEST_F(SavedRecordRead, IsTheRecordOfTheFilesBytesHoweverTheReaderReadsIt) {
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + 7) % 251);
  const int fd = open(Write("world.rwq", bytes).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const corekit::SavedRecord want = corekit::SavedRecordOf(bytes.data(), bytes.size());
  const struct {
    const char* what;
    long stopAt;    // where the reader stops
    long backTo;    // where it goes back to once there, and reads on to the end; -1: it does not
  } readers[] = {{"whole", -1, -1}, {"stopping part way", 70000, -1}, {"going back", 200000, 1000},
                 {"reading nothing", 0, -1}};
  for (const auto& r : readers) {
    corekit::SavedRecordReading reading;
    FILE* stream = platform::sys::StreamFromStart(fd, bytes.size(), [&reading](std::uint64_t at, const char* piece,
                                                                               std::size_t size) {
      reading.Take(at, piece, size);
    });
    ASSERT_NE(stream, nullptr);
    std::setvbuf(stream, nullptr, _IOFBF, 4096);
    char buffer[1000];
    const auto readTo = [&](long end) {
      while ((end < 0 || std::ftell(stream) < end) && std::fread(buffer, 1, sizeof buffer, stream) > 0) {
      }
    };
    readTo(r.stopAt);
    if (r.backTo >= 0) {
      std::fseek(stream, r.backTo, SEEK_SET);
      readTo(-1);
    }
    std::fclose(stream);
    const std::optional<corekit::SavedRecord> got = reading.Whole(fd, bytes.size());
    ASSERT_TRUE(got) << r.what;
    EXPECT_EQ(got->size, want.size) << r.what;
    EXPECT_EQ(got->sha256, want.sha256) << r.what;
  }
  // A file past the most bytes asked for has no record.
  EXPECT_FALSE(corekit::SavedRecordReading{}.Whole(fd, bytes.size() - 1));
  close(fd);
}
