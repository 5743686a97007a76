/*
 * Runs the integrity check twice, first on a world whose single box has a footprint and then with
 * an item added that has none, and compares the return codes, the log file and the message boxes.
 * The log is read through a helper that deletes it afterwards, so the read at the start clears old
 * reports and the later one sees just the two made here.
 */
#include "worldhost/integrity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "support/worldfixture.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"

namespace {

std::string ReadLog() {
  char temp[RU_MAX_PATH + 1] = "";
  if (!RSGetTempDir(temp)) return "";
  const std::filesystem::path path = std::filesystem::path(temp) / "DeskCheck.txt";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  std::filesystem::remove(path);
  return text;
}

TEST(Integrity, ReportsAppendAndAnItemWithoutFootprintFailsTheWorld) {
  whtest::WorldFixture fixture;
  ReadLog();  // a report of an earlier run goes
  fixture.AddBox(fixture.Room(0), 1, 1, 2, 2, 1);
  EXPECT_EQ(RAPCheckIntegrity(), 1);
  CRItem* bare = new CRItem;
  // Initialised but not given its parts, so it has no footprint for the check to find.
  bare->ITInitialise(-1);
  std::strcpy(bare->name, "Bare");
  fixture.Room(0)->SEAppendItem(bare);
  EXPECT_EQ(RAPCheckIntegrity(), 2);
  const std::string log = ReadLog();
  // Two reports in the one file: the first passed.
  EXPECT_LT(log.find("INTEGRITY CHECK completed OK.\n"), log.find("INTEGRITY CHECK detected"));
  // The first and the last heading lie at different places, so the second report was appended and
  // did not overwrite the first.
  EXPECT_NE(log.rfind("\nDESKTOP INTEGRITY CHECK\n"), log.find("\nDESKTOP INTEGRITY CHECK\n"));
  const std::string ending = "INTEGRITY CHECK detected an ERROR.\n";
  ASSERT_GE(log.size(), ending.size());
  EXPECT_EQ(log.substr(log.size() - ending.size()), ending);
  const auto& boxes = fixture.Scope().Host().Messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "All Rooms and icons checked OK.");
  EXPECT_EQ(boxes[1].text, "ERROR: Item has no FootPrint.");
}

}  // namespace
