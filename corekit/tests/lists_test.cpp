/*
 * Exercises the pointer list CRGenList in memory, then CRFileNameList, CRFindFile and
 * RUDeleteDirectory on real files. The list tests turn on the one current position a list keeps:
 * finding and walking move it, removing clears it, and a nested walk has to save and restore it.
 * FolderTest builds a small tree for each test and removes it afterwards, so a test may delete
 * from it freely. Each list or finder is initialised right after it is constructed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "corekit/filelists.h"
#include "corekit/genlist.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

TEST(GenList, WalkFindRemove) {
  CRGenList list;
  list.GLInitialise();
  int a = 1, b = 2, c = 3;
  void *o = nullptr, *k = nullptr;
  EXPECT_EQ(list.GLSelectFirstObject(&o, &k), 0);
  list.GLAdd(&a, &c);
  list.GLAdd(&b, nullptr);
  list.GLAdd(&a, nullptr);  // listed twice

  ASSERT_EQ(list.GLSelectFirstObject(&o, &k), 1);
  EXPECT_EQ(o, &a);
  EXPECT_EQ(k, &c);
  ASSERT_EQ(list.GLSelectNextObject(&o, &k), 1);
  EXPECT_EQ(o, &b);
  ASSERT_EQ(list.GLSelectNextObject(&o, &k), 1);
  EXPECT_EQ(o, &a);
  EXPECT_EQ(k, nullptr);
  EXPECT_EQ(list.GLSelectNextObject(&o, &k), 0);
  // Asking again past the end still gives 0; the walk does not start over at the first object.
  EXPECT_EQ(list.GLSelectNextObject(&o, &k), 0);

  // The first of two equal objects is found and removed; removing ends the walk.
  ASSERT_EQ(list.GLFind(&a), 1);
  tagHolder* node = nullptr;
  ASSERT_EQ(list.GLGetCurrentByAddress(&node), 1);
  // The key tells the two entries for a apart: the first was added with &c, the later one with no
  // key.
  EXPECT_EQ(node->key, &c);
  EXPECT_EQ(list.GLRemoveFromList(&a), 1);
  EXPECT_EQ(list.GLSelectNextObject(&o, &k), 0);
  EXPECT_EQ(list.GLGetCurrentByAddress(&node), 0);
  ASSERT_EQ(list.GLSelectFirstObject(&o, &k), 1);
  EXPECT_EQ(o, &b);
  ASSERT_EQ(list.GLSelectNextObject(&o, &k), 1);
  EXPECT_EQ(o, &a);
  // c was only ever added as a key, and neither removing nor finding matches on keys.
  EXPECT_EQ(list.GLRemoveFromList(&c), 0);
  EXPECT_EQ(list.GLFind(&c), 0);

  // Asking whether it holds an object leaves a walk where it stands.
  ASSERT_EQ(list.GLSelectFirstObject(&o, &k), 1);
  EXPECT_EQ(list.GLHolds(&a), 1);
  EXPECT_EQ(list.GLHolds(&c), 0);
  // The walk stands on b. Had GLHolds moved the position to a, the last node, there would be no
  // next object here.
  ASSERT_EQ(list.GLSelectNextObject(&o, &k), 1);
  EXPECT_EQ(o, &a);
}

// Adding after the list's end has changed (the last removed, the first removed, all removed)
// still appends after the last node there is.
TEST(GenList, AddAfterRemovalsAppendsAtTheEnd) {
  // Each value equals its own index, so the walked values can be compared directly with the
  // indexes in the table.
  int v[4] = {0, 1, 2, 3};
  struct Case {
    const char* name;
    std::vector<int> added, removed;
    std::vector<int> expected;  // after adding v[3]
  };
  const Case cases[] = {
      {"last removed", {0, 1, 2}, {2}, {0, 1, 3}},
      {"last two removed", {0, 1, 2}, {2, 1}, {0, 3}},
      {"first removed", {0, 1, 2}, {0}, {1, 2, 3}},
      {"middle removed", {0, 1, 2}, {1}, {0, 2, 3}},
      {"all removed", {0, 1, 2}, {2, 0, 1}, {3}},
      {"single removed", {0}, {0}, {3}},
      {"none there", {0, 1}, {2}, {0, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRGenList list;
    list.GLInitialise();
    for (int i : c.added) list.GLAdd(&v[i], nullptr);
    for (int i : c.removed) list.GLRemoveFromList(&v[i]);
    list.GLAdd(&v[3], nullptr);
    std::vector<int> walked;
    int* o = nullptr;
    // The do loop reads *o before it asks for a next object, so it may start only when GLFirst
    // found one.
    if (list.GLFirst(&o)) {
      do walked.push_back(*o);
      while (list.GLNext(&o));
    }
    EXPECT_EQ(walked, c.expected);
  }
}

TEST(GenList, NestedWalkRestoresPosition) {
  CRGenList list;
  list.GLInitialise();
  int v[3] = {0, 1, 2};
  for (int& x : v) list.GLAdd(&x, nullptr);
  int* o = nullptr;
  int pairs = 0;
  ASSERT_TRUE(list.GLFirst(&o));
  do {
    tagHolder* saved = nullptr;
    // The inner walk moves the same current position the outer one depends on. Saving the node
    // here and setting it again before GLNext lets the outer walk go on from its own object: three
    // outer steps with three inner ones each give 9.
    list.GLGetCurrentByAddress(&saved);
    int* inner = nullptr;
    if (list.GLFirst(&inner)) {
      do ++pairs;
      while (list.GLNext(&inner));
    }
    list.GLSetCurrentByAddress(saved);
  } while (list.GLNext(&o));
  EXPECT_EQ(pairs, 9);
  CRGenList empty;
  empty.GLInitialise();
  EXPECT_EQ(empty.GLSetCurrentByAddress(nullptr), 0);
}

// The names are chosen for the pattern tests: two icons whose extensions differ in case, a file
// without an extension, and a subfolder with a file of its own.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = systest::MakeScratchFolder("talvo_lists");
    fs::create_directories(root / "tree" / "sub");
    std::ofstream(root / "tree" / "a.ico") << "x";
    std::ofstream(root / "tree" / "B.ICO") << "x";
    std::ofstream(root / "tree" / "readme") << "x";
    std::ofstream(root / "tree" / "sub" / "c.bmp") << "x";
  }
  void TearDown() override {
    std::error_code ec;
    // Restores access to root itself, not to what lies below it. The error_code overloads keep a
    // failure here from throwing out of TearDown.
    fs::permissions(root, fs::perms::all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(FolderTest, FileNameListDeletesListedFiles) {
  CRFileNameList names;
  names.FNInitialise();
  // Before FNPrepare there is no list, so adding a name and deleting the files both give 0.
  EXPECT_EQ(names.FNAddFileName("x"), 0);
  EXPECT_EQ(names.FNDeleteAllListedFiles(), 0);
  ASSERT_EQ(names.FNPrepare(), 1);
  names.FNAddFileName((root / "tree" / "a.ico").c_str());
  ASSERT_EQ(names.FNPrepare(), 1);  // forgets the earlier names
  names.FNAddFileName((root / "tree" / "readme").c_str());
  names.FNAddFileName((root / "tree" / "missing").c_str());
  names.FNAddFileName("");
  // The missing file and the empty name do not turn the result into a failure, and readme is still
  // deleted.
  EXPECT_EQ(names.FNDeleteAllListedFiles(), 1);
  EXPECT_TRUE(fs::exists(root / "tree" / "a.ico"));
  EXPECT_FALSE(fs::exists(root / "tree" / "readme"));
}

TEST_F(FolderTest, FindFileWalksAPattern) {
  CRFindFile find;
  find.FFInitialise();
  ASSERT_EQ(find.FFSetSearchDirectory((root.string() + "\\tree\\*.ico").c_str()), 1);
  std::set<std::string> titles;
  // FFSelectNextFile fetches a file and returns whether another follows it, so the last file comes
  // with 0. The body therefore has to use the file before the loop tests more; with two icons the
  // calls return 1, then 0.
  int more = 1;
  while (more) {
    more = find.FFSelectNextFile();
    char name[261], full[261], path[261];
    find.FFGetFileName(name);
    find.FFGetFilePathAndName(full);
    find.FFGetFilePath(path);
    titles.insert(name);
    EXPECT_TRUE(fs::exists(full)) << full;
    EXPECT_EQ(std::string(path), (root / "tree").string());
  }
  // The pattern ignores case, so "*.ico" also finds B.ICO; the names come without their extension
  // but keep their case.
  EXPECT_EQ(titles, (std::set<std::string>{"a", "B"}));

  // "*.*" matches names without a dot too, which is why readme and sub are counted.
  ASSERT_EQ(find.FFSetSearchDirectory((root / "tree" / "*.*").c_str()), 1);
  int entries = 0, dots = 0;
  do {
    more = find.FFSelectNextFile();
    ++entries;
    dots += find.FFIsFileNameDots();
    EXPECT_EQ(find.FFIsFileNameTemporary(), 0);
  } while (more);
  EXPECT_EQ(dots, 2);
  EXPECT_EQ(entries, 6);  // ., .., a.ico, B.ICO, readme, sub
  EXPECT_EQ(find.FFSetSearchDirectory((root / "tree" / "*.wav").c_str()), 0);
}

TEST_F(FolderTest, DeleteDirectoryRemovesTreeButNotFiles) {
  EXPECT_EQ(RUDeleteDirectory((root / "tree" / "a.ico").c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "tree" / "a.ico"));
  EXPECT_EQ(RUDeleteDirectory(""), 0);
  EXPECT_EQ(RUDeleteDirectory("  "), 0);
  // Mixed separators and a trailing backslash still name the folder.
  EXPECT_EQ(RUDeleteDirectory((root.string() + "/tree\\").c_str()), 1);
  EXPECT_FALSE(fs::exists(root / "tree"));
}

TEST_F(FolderTest, DeleteDirectoryNeverFollowsLinks) {
  fs::create_directories(root / "outside");
  std::ofstream(root / "outside" / "keep.txt") << "x";
  fs::create_directory_symlink(root / "outside", root / "tree" / "link");
  EXPECT_EQ(RUDeleteDirectory((root / "tree").c_str()), 1);
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
  // A link to a folder is not itself a folder to delete.
  fs::create_directory_symlink(root / "outside", root / "alias");
  EXPECT_EQ(RUDeleteDirectory((root / "alias").c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
}

TEST_F(FolderTest, ReadOnlyFileStopsTheDelete) {
  fs::permissions(root / "tree" / "sub" / "c.bmp", fs::perms::owner_read | fs::perms::group_read);
  // On Linux a file's own mode does not stop its owner from unlinking it, so the 0 shows that
  // RUDeleteDirectory respects the read-only file itself.
  EXPECT_EQ(RUDeleteDirectory((root / "tree").c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "tree" / "sub" / "c.bmp"));
}
