/*
 * Tests the check of an archive against its check file, on a small archive that the fixture packs
 * anew for each test. Check() runs the check and gathers its log lines, which the tests compare
 * whole. Covered are an archive changed after it passed, the ways a check fails with the lines
 * each one logs, and the names of the archive and its check file.
 */
#include "unpack/archivecheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setupscratch.h"
#include "setuplaunch/setuplaunch.h"
#include "unpack/archivewriter.h"

namespace {

namespace fs = std::filesystem;

class ArchiveCheck : public SetupScratch {
 protected:
  void SetUp() override {
    SetupScratch::SetUp();
    Write(root / "source/bin/talvo", std::string(5000, 'p'));
    std::string why;
    // Writes the check file as well, beside the archive; the tests read it without making it
    // themselves.
    ASSERT_TRUE(setup::WriteArchive((root / "source").string(), Archive(), &why)) << why;
  }
  std::string Archive() const { return (root / "setuplaunch.eia").string(); }
  std::string CheckFile() const { return (root / "setuplaunch.chk").string(); }
  setup::CheckedArchive Check() {
    // Cleared first, so the lines seen afterwards belong to the latest check alone.
    log.clear();
    return setup::CheckArchive(Archive(), CheckFile(), {(root / "ISUTalvo.TYP").string(), (root / "none.cfg").string()},
                               [this](const std::string& line) { log.push_back(line); });
  }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  std::vector<std::string> log;
};

TEST_F(ArchiveCheck, TheCheckFileHoldsSizeAndDigestAndTheArchiveStaysOpen) {
  const std::string check = Read(CheckFile());
  EXPECT_EQ(check.substr(0, check.find('\n')), std::to_string(fs::file_size(Archive())));
  EXPECT_NE(check.find("\nSHA256="), std::string::npos);
  setup::CheckedArchive checked = Check();
  ASSERT_TRUE(checked.Passed());
  EXPECT_TRUE(log.empty());
  // The bytes checked are the bytes unpacked, read from the start, whatever happens to the archive
  // while the user answers the wizard: bytes written into the same file, then another file put in
  // its place.
  const std::string original = Read(Archive());
  // Opened for update without truncation, so the writes reach the very file that was checked; the
  // rename further down tests the other case, a new file under the old name.
  FILE* same = std::fopen(Archive().c_str(), "r+b");
  ASSERT_NE(same, nullptr);
  std::fwrite("[DIR]evil", 1, 9, same);
  std::fseek(same, 0, SEEK_END);
  std::fwrite("appended", 1, 8, same);
  std::fclose(same);
  ASSERT_NE(Read(Archive()), original);
  fs::rename(Archive(), Archive() + ".old");
  Write(Archive(), "replaced");
  // Sixteen bytes longer than the original, so that the eight appended ones would be read too and
  // fail the comparison.
  std::string unpacked(original.size() + 16, '\0');
  unpacked.resize(std::fread(unpacked.data(), 1, unpacked.size(), checked.File()));
  EXPECT_EQ(unpacked, original);
}

TEST_F(ArchiveCheck, FailuresLogWhyAndWhatTheFilesHold) {
  const std::string good = Read(CheckFile());
  const std::string size = good.substr(0, good.find('\n'));
  const struct Case {
    const char* name;
    std::function<void()> damage;
    const char* line;
  } kCases[] = {
      {"one byte changed at the same size",
       [&] {
         std::string bytes = Read(Archive());
         // Flipping one bit keeps the size, so only the digest can show the damage.
         bytes[bytes.size() / 2] ^= 1;
         Write(Archive(), bytes);
       },
       "Errored checksum values are:"},
      {"one byte more", [&] { Write(Archive(), Read(Archive()) + "x"); }, "Errored checksum values are:"},
      {"no check file", [&] { fs::remove(CheckFile()); }, "Cannot open checksum file for reading:"},
      {"line 1 only", [&] { Write(CheckFile(), size + "\n"); }, "The checksum file has no SHA256 line."},
      {"no archive", [&] { fs::remove(Archive()); }, "Cannot open archive file for reading:"},
  };
  const std::string archive = Read(Archive());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both files are put back before each case, so one damage never carries into the next.
    Write(Archive(), archive);
    Write(CheckFile(), good);
    c.damage();
    setup::CheckedArchive checked = Check();
    EXPECT_FALSE(checked.Passed());
    // A failed check hands out no file, so nothing can be unpacked from it.
    EXPECT_EQ(checked.File(), nullptr);
    EXPECT_TRUE(Logged(c.line));
    EXPECT_TRUE(Logged("Install type file is missing: ISUtalvo.typ"));
    EXPECT_TRUE(Logged("Setup configured with default values."));
  }
  // The same size with a changed byte: both sizes logged, the digests differ.
  Write(Archive(), archive);
  Write(CheckFile(), good);
  std::string bytes = archive;
  bytes[10] ^= 1;
  Write(Archive(), bytes);
  Write(root / "ISUTalvo.TYP", "TALVOWARE and more\n");
  Check();
  // Equal sizes in this line show that the digest alone failed the archive.
  EXPECT_TRUE(Logged("DataFile=" + size + ", CheckFile=" + size));
  EXPECT_TRUE(Logged("Start of archive file:"));
  // The first eight characters of the type file written above, without the rest of its line.
  EXPECT_TRUE(Logged("TALVOWAR"));
}

TEST(ArchiveNames, DefaultAndCheckFileNames) {
  setup::LaunchOptions options;
  options.kitFolder = "/kit/";
  EXPECT_EQ(setup::ArchiveName(options), "/kit/setuplaunch.eia");
  EXPECT_EQ(setup::CheckFileOf(setup::ArchiveName(options)), "/kit/setuplaunch.chk");
  options.args = {"data.abc"};
  // The extension is replaced, not appended to, and the kit folder is not put before a name given
  // as an argument.
  EXPECT_EQ(setup::CheckFileOf(setup::ArchiveName(options)), "data.chk");
}

}  // namespace
