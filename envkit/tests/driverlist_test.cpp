/*
 * Checks the list of graphics drivers kept in the registry, where entry n is the key "<list>_<n>"
 * holding a LibTitle and a LibFile. The tests plant entries directly or through the list's own
 * calls, then read them back by walking from the first entry to the next. Walking, adding and
 * emptying share one current position, so the order of calls matters within a test.
 */
#include "envkit/driverlist.h"

#include <string>
#include <utility>
#include <vector>

#include "../../corekit/tests/scratch.h"
#include "corekit/registry.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class DriverListTest : public ScratchTest {
 protected:
  // The menu base is set by a free function rather than held in the fixture, so it is cleared here
  // lest the next test read the other list.
  void TearDown() override {
    RMUSetMenuBase("");
    ScratchTest::TearDown();
  }
  // Writes one entry behind the list's back. A null title or file leaves that value as it was,
  // which lets a test build half an entry or change just one half. It returns void because the
  // fatal assertions need that.
  static void Store(const char* list, int n, const char* title, const char* file) {
    const std::string key = std::string(list) + "_" + std::to_string(n);
    if (title) ASSERT_EQ(RUSetRegText(HKEY_LOCAL_MACHINE, key.c_str(), "LibTitle", title), 1);
    if (file) ASSERT_EQ(RUSetRegText(HKEY_LOCAL_MACHINE, key.c_str(), "LibFile", file), 1);
  }
  static Entries List() {
    Entries entries;
    char title[261], file[261];
    for (int more = RSGetFirstRGXEntry(title, file); more; more = RSGetNextRGXEntry(title, file))
      entries.emplace_back(title, file);
    return entries;
  }
};

TEST_F(DriverListTest, StockEntriesAreAddedOnlyWhereMissing) {
  EXPECT_TRUE(List().empty());
  char title[261] = "x", file[261];
  EXPECT_EQ(RSGetNextRGXEntry(title, file), 0);  // the failed start left no position
  EXPECT_EQ(RSNullifyCurrentRGXEntry(), 0);

  ASSERT_EQ(RSSetStockRGXEntries(), 1);
  EXPECT_EQ(List(), (Entries{{"OpenGL", "gldriver.dll"}, {"DirectX", "d3ddriver.dll"}}));
  // A second call still reports success, though both titles are present and nothing is added.
  ASSERT_EQ(RSSetStockRGXEntries(), 1);
  EXPECT_EQ(List().size(), 2u);
}

TEST_F(DriverListTest, ExistingStockTitlesInAnyOrderAreKept) {
  Store(RS_RGX_KEY, 0, "DirectX", "mine3d.dll");
  Store(RS_RGX_KEY, 1, "OpenGL", "gldriver.dll");
  ASSERT_EQ(RSSetStockRGXEntries(), 1);
  // Neither the order nor the changed file is put back to stock: a title that is present is enough
  // to keep its entry.
  EXPECT_EQ(List(), (Entries{{"DirectX", "mine3d.dll"}, {"OpenGL", "gldriver.dll"}}));

  char file[261] = "";
  EXPECT_EQ(RSFindRGXEntry("DirectX", file), 1);
  EXPECT_STREQ(file, "mine3d.dll");
  EXPECT_EQ(RSFindRGXEntry("opengl", file), 0);  // titles compare exactly
}

TEST_F(DriverListTest, AnEmptiedEntryKeepsItsNumberAndAddsGoAfterIt) {
  RSSetStockRGXEntries();
  char title[261], file[261];
  ASSERT_EQ(RSGetFirstRGXEntry(title, file), 1);
  ASSERT_EQ(RSNullifyCurrentRGXEntry(), 1);
  // Emptied texts are still present values, so the walk hands the entry out as a blank pair and
  // goes on to the next.
  EXPECT_EQ(List(), (Entries{{"", ""}, {"DirectX", "d3ddriver.dll"}}));

  ASSERT_EQ(RSAddRGXEntry("Software", "swdriver.dll"), 1);
  ASSERT_EQ(RSNullifyCurrentRGXEntry(), 1);  // the add left the position on the new entry
  ASSERT_EQ(RSAddRGXEntry("Vulkan", "vkdriver.dll"), 1);
  EXPECT_EQ(List(), (Entries{{"", ""}, {"DirectX", "d3ddriver.dll"}, {"", ""}, {"Vulkan", "vkdriver.dll"}}));
  ASSERT_EQ(RSSetStockRGXEntries(), 1);  // "OpenGL" was emptied, so it comes back at the end
  EXPECT_EQ(List().back(), (std::pair<std::string, std::string>{"OpenGL", "gldriver.dll"}));
}

TEST_F(DriverListTest, AnEntryWithoutItsFileEndsTheList) {
  Store(RS_RGX_KEY, 0, "OpenGL", "gldriver.dll");
  Store(RS_RGX_KEY, 1, "DirectX", nullptr);
  Store(RS_RGX_KEY, 2, "Other", "other.dll");
  EXPECT_EQ(List(), (Entries{{"OpenGL", "gldriver.dll"}}));
  char title[261], file[261] = "untouched";
  ASSERT_EQ(RSGetFirstRGXEntry(title, file), 1);
  EXPECT_EQ(RSGetNextRGXEntry(title, file), 0);
  EXPECT_STREQ(title, "");  // the title without its file is not handed out
  // Left from the first call: the failed step blanks the title but does not write the file.
  EXPECT_STREQ(file, "gldriver.dll");

  // An add takes the number after the readable run, which joins the entries behind it again.
  Store(RS_RGX_KEY, 0, nullptr, "");
  // Entry 0 now has an empty file, which still counts as present. Entry 1 has a title but no file,
  // so the readable run is entry 0 alone and the add takes number 1, replacing "DirectX". That
  // makes entry 2 reachable again, while entry 5 stays out because 3 is missing.
  Store(RS_RGX_KEY, 5, "Far", "far.dll");
  ASSERT_EQ(RSAddRGXEntry("New", "new.dll"), 1);
  EXPECT_EQ(List(), (Entries{{"OpenGL", ""}, {"New", "new.dll"}, {"Other", "other.dll"}}));
}

// The stored text is cut after its last slash or backslash, whichever system wrote it. A last part
// that is empty or ".." gives an empty name, yet the entry still counts as found.
TEST_F(DriverListTest, DriverFilesAreBareNamesForTheBinFolder) {
  const struct {
    const char* stored;
    const char* given;
  } cases[] = {
      {"gldriver.dll", "gldriver.dll"},
      {"C:\\Program Files\\talvo3d\\TALVO\\bin\\gldriver.dll", "gldriver.dll"},
      {"/tmp/evil/libevil.so", "libevil.so"},
      {"..\\..\\..\\lib\\evil.so", "evil.so"},
      {"plugins/..", ""},
      {"/tmp/", ""},
  };
  for (const auto& c : cases) {
    Store(RS_RGX_KEY, 0, "OpenGL", c.stored);
    char file[261] = "untouched";
    EXPECT_EQ(RSFindRGXEntry("OpenGL", file), 1) << c.stored;
    EXPECT_STREQ(file, c.given) << c.stored;
  }
}

TEST_F(DriverListTest, WithAMenuBaseThePresentationPlayersListIsUsed) {
  Store(RS_RGX_KEY, 0, "OpenGL", "gldriver.dll");
  ASSERT_EQ(RMUSetMenuBase("/media/cdrom/"), 1);
  EXPECT_TRUE(List().empty());
  ASSERT_EQ(RSSetStockRGXEntries(), 1);
  EXPECT_EQ(List().size(), 2u);
  char text[261];
  // The two stock entries took numbers 0 and 1 of the menu's list, so the second is DirectX. The
  // usual list holds just number 0, which is why its number 1 must be missing.
  EXPECT_EQ(RUGetRegText(HKEY_LOCAL_MACHINE, RS_RGX_MENU_KEY "_1", "LibTitle", text), 1);
  EXPECT_STREQ(text, "DirectX");
  EXPECT_EQ(RUGetRegText(HKEY_LOCAL_MACHINE, RS_RGX_KEY "_1", "LibTitle", text), 0);  // untouched
  RMUSetMenuBase("");
  EXPECT_EQ(List(), (Entries{{"OpenGL", "gldriver.dll"}}));
}

}  // namespace
