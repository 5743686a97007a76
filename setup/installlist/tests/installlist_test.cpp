/*
 * Exercises the install list from reading and saving its text to undoing what its entries name,
 * against real files, links and registry keys in a scratch folder. A typical removal test writes
 * files, records the shipped worlds, appends packages and the entries they own, sets the install
 * folder and removes one package by its key. It then checks the disk, the registry and the notes
 * left for the log. Order matters throughout: digests and file versions are taken from the disk at
 * the moment of recording, so whatever a test writes afterwards counts as the user's change. The
 * later tests cover merging a pack's list, renaming, verifying and writers in several processes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/savedrecord.h"
#include "corekit/shell.h"
#include "envkit/saversettings.h"
#include "installlist/installlist.h"
#include "platform/sys/desktop.h"
#include "shippedworlds/shippedworlds.h"
#include "setupscratch.h"

namespace fs = std::filesystem;

namespace {

// Supplies the steps the tests share on top of the scratch folder. The static helpers play the
// part of a world save by storing the records that removal later compares with the disk. A failed
// ASSERT inside a helper leaves only that helper, so the test that called it goes on.
class InstallList : public SetupScratch {
 protected:
  // Loads the list, removes the package with that key as the uninstaller does, saves.
  void Remove(CRInstallList& list, const std::string& key) {
    // The selection is a position among live packages, so deleted ones are passed over without
    // being counted. With A deleted and B, C live, C has index 1, not 2. A key that no live
    // package has leaves index one past the last live package.
    int index = 0;
    std::string k;
    int deleted = 0;
    for (int more = list.ILFirstPackage(&k, nullptr, &deleted); more; more = list.ILNextPackage(&k, nullptr, &deleted)) {
      if (deleted) continue;
      if (k == key) break;
      ++index;
    }
    list.ILSetSelection(index);
    ASSERT_EQ(list.ILRemoveSelectedPackage(), 1) << key;
  }
  // Records the file as the copy a save kept there, as the save records it.
  static void RecordCopy(const fs::path& copy) {
    // lstat describes the entry itself, so a link at that name would give its own size and version
    // and not those of its target.
    struct stat st {};
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    // The place is a folder held open plus a bare file name, so the record is tied to that folder
    // and not to a path looked up again later.
    const platform::sys::FilePlace place{platform::sys::HeldFolder::Open(copy.parent_path().string()),
                                         copy.filename().string()};
    ASSERT_TRUE(corekit::StoreRecord(place, corekit::SavedKind::kCopy,
                                     {static_cast<std::uint64_t>(st.st_size), "", platform::sys::VersionOf(st)}));
  }
  // Writes the picture beside a world and records it as the save that wrote it does.
  static void SavePicture(const fs::path& picture) {
    const std::string bytes = "the picture a save wrote";
    Write(picture, bytes);
    struct stat st {};
    ASSERT_EQ(::lstat(picture.c_str(), &st), 0);
    // The record comes from the bytes in memory, but the version can only come from the file on
    // disk. That is why the write and the lstat come first: a later write to the picture makes the
    // stored version and content out of date.
    corekit::SavedRecord record = corekit::SavedRecordOf(bytes.data(), bytes.size());
    record.version = platform::sys::VersionOf(st);
    const platform::sys::FilePlace place{platform::sys::HeldFolder::Open(picture.parent_path().string()),
                                         picture.filename().string()};
    ASSERT_TRUE(corekit::StoreRecord(place, corekit::SavedKind::kPicture, record));
  }
  // Records the worlds folder's files as an install does, as they are now.
  void RecordWorlds(const std::vector<std::string>& names) {
    // One line for a world is its digest, two spaces and its name relative to the worlds folder.
    // The digests are of the files as they stand now, so call this after writing the installed
    // contents and before playing the user's changes.
    std::string record;
    for (const std::string& name : names) record += setup::FileDigest(Inst("worlds/" + name)) + "  " + name + "\n";
    Write(Inst("worlds/shipped.sha256"), record);
  }
};

// Removal only marks an entry as deleted and leaves it in Entries() until a save drops it, so the
// size of that list does not tell how many are live.
int LiveEntries(const CRInstallList& list) {
  int n = 0;
  for (const auto& e : list.Entries()) n += e.deleted ? 0 : 1;
  return n;
}

// Nine lines go in: one package, four entries that are kept and four lines that are skipped. A bad
// line costs only itself, since the [REG] line after the too long one is still read.
TEST_F(InstallList, ReadsOnlyWellFormedLines) {
  // One character more than kMaxJoinedPath, which is 260.
  const std::string tooLong(261, 'x');
  // The number in the second brackets is the length of the text that follows, as in "[UBY][1]A".
  // That is how "[FIL][0]" can hold an empty value and still differ from a line with no value
  // segment.
  Write(List(), PackageLine("FREEWARE", "Talvo 3D Desktop") +   // a package
                    EntryLine("[NAM]", "PACK", "FREEWARE") +    // a contained package
                    Seg("[FIL]", "both") + Seg("[TYP]", "t") + Seg("[UBY]", "A") + "\n" +  // both: an entry
                    "[FIL][0]" + Seg("[UBY]", "A") + "\n" +       // an empty value still is a value
                    Seg("[UBY]", "A") + "\n" +                  // no value segment: skipped
                    Seg("[DIR]", "/x") + "\n" +                 // neither owner nor title: skipped
                    "[XYZ][1]a[UBY][1]A\n" +                    // another kind: skipped
                    EntryLine("[FIL]", tooLong, "A") +          // too long: skipped, never cut
                    EntryLine("[REG]", "HKEY_USERS\\u", "BASEWARE"));
  CRInstallList list;
  ASSERT_EQ(list.ILLoadFile(List()), CRInstallList::Load::Loaded);
  // The sizes are asserted, not just expected, because the indexing below would run past the end
  // of a shorter list.
  ASSERT_EQ(list.Packages().size(), 1u);
  EXPECT_EQ(list.Packages()[0].title, "Talvo 3D Desktop");
  ASSERT_EQ(list.Entries().size(), 4u);
  EXPECT_EQ(list.Entries()[0].tag, "[NAM]");
  EXPECT_EQ(list.Entries()[1].value, "both");
  EXPECT_EQ(list.Entries()[2].value, "");
  EXPECT_EQ(list.Entries()[3].owner, "BASEWARE");

  // Saved: live packages first, then live entries; deleted records are dropped.
  ASSERT_EQ(list.ILHasEntry("both", IL_FIL, "A"), 1);
  // Works on the entry that the ILHasEntry call just found, so no other search may come between
  // the two.
  list.ILMarkCurrentEntryDeleted();
  // Appended after the entries were loaded, yet its line must be saved ahead of them, next to the
  // first package.
  list.ILAppendPackage("PACK", "A pack");
  ASSERT_EQ(list.ILSave(List()), 1);
  EXPECT_EQ(Read(List()), PackageLine("FREEWARE", "Talvo 3D Desktop") + PackageLine("PACK", "A pack") +
                              EntryLine("[NAM]", "PACK", "FREEWARE") + "[FIL][0][UBY][1]A\n" +
                              EntryLine("[REG]", "HKEY_USERS\\u", "BASEWARE"));
}

// Missing and Failed have to stay apart. A caller may start a new list when there is no file, but
// if it took an unreadable list for an empty one, its next save would lose what was recorded
// there.
TEST_F(InstallList, OnlyAMissingFileLoadsEmpty) {
  CRInstallList list;
  EXPECT_EQ(list.ILLoadFile(List()), CRInstallList::Load::Missing);
  fs::create_directories(List());  // there, but cannot be read
  EXPECT_EQ(list.ILLoadFile(List()), CRInstallList::Load::Failed);
  EXPECT_EQ(list.ILAppendEntry(IL_FIL, "a\nb", "A"), 0);  // would break the line apart when saved
  EXPECT_EQ(list.ILAppendPackage(std::string(65, 'K'), "t"), 0);
}

// Package A shares one file with B, contains SUB and owns nested folders and a registry key.
// Removing A and then B shows which items go at which step.
TEST_F(InstallList, RemovalUndoesWhatNoOtherPackageNeeds) {
  Write(Inst("bin/shared.so"), "x");
  Write(Inst("bin/a.dat"), "x");
  Write(Inst("worlds/deep/w.rwq"), "x");
  Write(Inst("base.txt"), "x");
  Write(Inst("sub/s.txt"), "x");
  // Without this record w.rwq would be taken for a world of the user's and kept, and the worlds
  // folders would then stay because they are not empty.
  RecordWorlds({"deep/w.rwq"});
  CRInstallList list;
  list.ILSetInstallFolder(Inst());
  list.ILAppendPackage("A", "Pack A");
  list.ILAppendPackage("B", "Pack B");
  // SUB is an ordinary package of its own. Only the [NAM] entry below, with the value SUB and the
  // owner A, makes it part of A.
  list.ILAppendPackage("SUB", "Contained");
  list.ILAppendEntry(IL_FIL, Inst("bin/shared.so"), "A");
  list.ILAppendEntry(IL_FIL, Inst("bin/shared.so"), "B");
  list.ILAppendEntry(IL_DIR, Inst("worlds"), "A");  // listed before what it holds
  list.ILAppendEntry(IL_DIR, Inst("worlds/deep"), "A");
  list.ILAppendEntry(IL_FIL, Inst("worlds/deep/w.rwq"), "A");
  list.ILAppendEntry(IL_FIL, Inst("worlds/shipped.sha256"), "A");
  list.ILAppendEntry(IL_FIL, Inst("bin/a.dat"), "A");
  list.ILAppendEntry(IL_NAM, "SUB", "A");
  list.ILAppendEntry(IL_FIL, Inst("sub/s.txt"), "SUB");
  list.ILAppendEntry(IL_FIL, Inst("base.txt"), kBaseKey);
  list.ILAppendEntry(IL_REG, "HKEY_CURRENT_USER\\Software\\talvo3d\\Talvo", "A");
  // The value sits in Settings, one level below the key the entry names, so the check after the
  // removal also shows that a key goes with its subkeys.
  ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, "Software\\talvo3d\\Talvo\\Settings", "X", "1"), 1);

  Remove(list, "A");
  EXPECT_TRUE(fs::exists(Inst("bin/shared.so"))) << "B still needs it";
  EXPECT_FALSE(fs::exists(Inst("bin/a.dat")));
  EXPECT_FALSE(fs::exists(Inst("worlds"))) << "folders go deepest first, after the files";
  EXPECT_FALSE(fs::exists(Inst("sub/s.txt"))) << "the contained package goes with it";
  EXPECT_FALSE(RUIsRegKeyReadable("HKEY_CURRENT_USER\\Software\\talvo3d\\Talvo"));
  // Three packages were appended. A went by request and SUB because A contains it, which leaves B.
  int live = 0;
  list.ILCountPackages(&live);
  EXPECT_EQ(live, 1);
  EXPECT_TRUE(list.ILNotes().empty()) << list.ILNotes().front();

  // B was the last owner of shared.so, so the same entry that was passed over before now deletes
  // the file.
  Remove(list, "B");
  EXPECT_FALSE(fs::exists(Inst("bin/shared.so")));
  EXPECT_TRUE(fs::exists(Inst("base.txt")));
  // The base has entries but no package line here, so no selection can reach it. Its one entry
  // outlasts both packages and goes only by this call, which returns how many it removed.
  EXPECT_EQ(list.ILRemoveEntriesOf(kBaseKey), 1);
  EXPECT_FALSE(fs::exists(Inst("base.txt"))) << "removal happens at once, base files too";
}

// The whole product key takes A along although no [NAM] entry ties the two together.
TEST_F(InstallList, WholeProductRemovesEveryPackage) {
  Write(Inst("a"), "x");
  Write(Inst("b"), "x");
  CRInstallList list;
  list.ILSetInstallFolder(Inst());
  list.ILAppendPackage("A", "Pack A");
  list.ILAppendPackage(kWholeProductKey, "Talvo");
  list.ILAppendEntry(IL_FIL, Inst("a"), "A");
  list.ILAppendEntry(IL_FIL, Inst("b"), kWholeProductKey);
  Remove(list, kWholeProductKey);
  // Starts at -1 so that a count that was never written cannot pass for zero.
  int live = -1;
  list.ILCountPackages(&live);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(LiveEntries(list), 0);
  EXPECT_FALSE(fs::exists(Inst("a")));
  EXPECT_FALSE(fs::exists(Inst("b")));
}

// An installed world goes with the copy a save kept of it ("<world>~", as the save records it), so
// that its folder goes too; anything else at that name (a world the user kept there by hand, a
// link, never followed) stays and is said to be the user's; the user's own worlds and their kept
// copies stay.
TEST_F(InstallList, AnInstalledWorldGoesWithTheCopyASaveKeptOfIt) {
  // The target lies outside the install folder, so a removal that followed the link would show as
  // a lost or changed victim file.
  const fs::path outside = root / "outside";
  Write(outside / "victim", "keep");
  Write(Inst("worlds/TALVO480/desktop480.rwq"), "the installed world");
  Write(Inst("worlds/TALVO480/desktop480.rwq~"), "the installed world as a save found it");
  // Only this kept copy gets a record. The one beside tour.rwq has the same form of name but none,
  // and that alone makes it the user's.
  RecordCopy(Inst("worlds/TALVO480/desktop480.rwq~"));
  Write(Inst("worlds/tour/tour.rwq"), "another installed world");
  Write(Inst("worlds/tour/tour.rwq~"), "the user's world kept by hand");
  // The upper case extension checks that a world and its "~" name are recognised whatever the case
  // of the letters.
  Write(Inst("worlds/gallery/gallery.RWQ"), "another installed world");
  fs::create_symlink(outside / "victim", Inst("worlds/gallery/gallery.RWQ~"));
  // The picture beside each: as the save wrote it; a photo the user wrote over it in place; a file
  // of the user's at that name that no save wrote.
  SavePicture(Inst("worlds/TALVO480/desktop480.bmp"));
  // The record describes 24 bytes, and the photo written next has 21, so record and file no longer
  // agree and the picture has to stay.
  SavePicture(Inst("worlds/tour/tour.bmp"));
  Write(Inst("worlds/tour/tour.bmp"), "a photo of the user's");
  Write(Inst("worlds/gallery/gallery.bmp"), "a picture of the user's");
  // Neither this world nor its copy is in the list or in the worlds record, so nothing connects
  // them with package A.
  Write(Inst("worlds/mine.rwq"), "the user's own world");
  Write(Inst("worlds/mine.rwq~"), "the user's own world before a save");
  Write(Inst("bin/notes.txt"), "x");
  Write(Inst("bin/notes.txt~"), "an editor's copy");
  RecordWorlds({"TALVO480/desktop480.rwq", "tour/tour.rwq", "gallery/gallery.RWQ"});
  CRInstallList list;
  list.ILSetInstallFolder(Inst());
  list.ILAppendPackage("A", "Pack A");
  list.ILAppendEntry(IL_DIR, Inst("worlds"), "A");
  // Each folder is listed before the world in it, so a removal that simply followed the list would
  // find the folder still full.
  for (const char* world : {"TALVO480/desktop480.rwq", "tour/tour.rwq", "gallery/gallery.RWQ"}) {
    list.ILAppendEntry(IL_DIR, fs::path(Inst("worlds/" + std::string(world))).parent_path().string(), "A");
    list.ILAppendEntry(IL_FIL, Inst("worlds/" + std::string(world)), "A");
  }
  list.ILAppendEntry(IL_FIL, Inst("bin/notes.txt"), "A");
  Remove(list, "A");
  // The folder can go only when the world, its kept copy and its picture are all gone, so this one
  // check covers the three.
  EXPECT_FALSE(fs::exists(Inst("worlds/TALVO480"))) << "the kept copy or picture stayed, and its folder with it";
  EXPECT_EQ(Read(Inst("worlds/tour/tour.bmp")), "a photo of the user's");
  EXPECT_EQ(Read(Inst("worlds/gallery/gallery.bmp")), "a picture of the user's");
  EXPECT_EQ(Read(Inst("worlds/tour/tour.rwq~")), "the user's world kept by hand");
  EXPECT_TRUE(fs::is_symlink(Inst("worlds/gallery/gallery.RWQ~")));
  EXPECT_EQ(Read(outside / "victim"), "keep");
  EXPECT_EQ(Read(Inst("worlds/mine.rwq~")), "the user's own world before a save");
  EXPECT_EQ(Read(Inst("bin/notes.txt~")), "an editor's copy") << "only a world's kept copy goes";
  // A file that is left behind must be named with its full path and the reason. The notes for
  // copies and for pictures differ in wording, so they are looked for separately.
  const std::vector<std::string>& notes = list.ILNotes();
  for (const char* kept : {"tour/tour.rwq~", "gallery/gallery.RWQ~"})
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "Your file, not the copy a save kept of the world beside it: " + Inst("worlds/") + kept),
              notes.end())
        << ::testing::PrintToString(notes);
  for (const char* kept : {"tour/tour.bmp", "gallery/gallery.bmp"})
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "Your file, not the picture a save made of the world beside it: " + Inst("worlds/") + kept),
              notes.end())
        << ::testing::PrintToString(notes);
}

// The package's removal (installworlds remove) takes a world as installed with its picture only
// where the saves' record knows that as the picture a save wrote, unchanged; any other file at that
// name stays, said. Beside a world the user changed, which stays, the saves' own picture is
// recorded by its bytes for the purge, and nothing else there is.
TEST_F(InstallList, ThePackagesRemovalTakesOnlyThePictureASaveWrote) {
  // One world with its picture, and what is expected of the picture after the removal.
  struct Case {
    std::string world;
    bool saved;           // a save wrote the picture and recorded it
    std::string after;    // what was written over it in place ("" for nothing); with no save, the file
    bool changed;         // the user saved over the world
    bool gone;            // the removal takes the picture
    bool listed;          // the purge's record names it
  };
  // The rows differ in two questions: is the picture still what a save recorded, and is the world
  // still as installed? Only yes to both removes the picture. Yes to the first alone lists it for
  // the purge, as with kept.rwq. A picture that fails the first stays and is not listed.
  const std::vector<Case> cases{
      {"saved/saved.rwq", true, "", false, true, false},
      {"photo/photo.rwq", true, "a photo of the user's", false, false, false},
      {"unrecorded/unrecorded.rwq", false, "a picture of the user's", false, false, false},
      {"kept/kept.rwq", true, "", true, false, true},
      {"keptphoto/keptphoto.rwq", true, "a photo of the user's", true, false, false},
  };
  // Swaps the extension, so photo/photo.rwq gives photo/photo.bmp.
  const auto pictureOf = [&](const Case& c) { return fs::path(Inst("worlds/" + c.world)).replace_extension(".bmp"); };
  std::vector<std::string> worlds;
  for (const Case& c : cases) {
    Write(Inst("worlds/" + c.world), "the installed world");
    worlds.push_back(c.world);
  }
  // Has to stand between the two loops: the digests are of the installed text, and the worlds
  // rewritten below then differ from them.
  RecordWorlds(worlds);
  for (const Case& c : cases) {
    if (c.changed) Write(Inst("worlds/" + c.world), "the user's saved world");
    // The picture is saved before anything is written over it. The other way round, the save would
    // replace the user's photo and the record would match.
    if (c.saved) SavePicture(pictureOf(c));
    if (!c.after.empty()) Write(pictureOf(c), c.after);
  }
  std::vector<std::string> said;
  const setup::WorldsOutcome outcome = setup::RemoveShippedWorlds(Inst("worlds"), &said);
  EXPECT_EQ(outcome.failure, "");
  // Read after the removal, which is what adds the pictures meant for the purge.
  const std::string record = Read(Inst("worlds/copies.sha256"));
  for (const Case& c : cases) {
    const fs::path picture = pictureOf(c);
    EXPECT_EQ(fs::exists(picture), !c.gone) << c.world;
    // Where nothing was written over the picture, the text from SavePicture must still be there,
    // so a picture that stays is also shown to be unaltered.
    if (!c.gone) EXPECT_EQ(Read(picture), c.after.empty() ? "the picture a save wrote" : c.after) << c.world;
    const std::string line = "Kept " + picture.string() + ", not known as the picture a save of " +
                             fs::path(c.world).filename().string() + " made";
    // The note is due only for a picture that stays although its world goes: photo and unrecorded.
    // Beside a changed world the picture stays without this line.
    EXPECT_EQ(std::find(said.begin(), said.end(), line) != said.end(), !c.gone && !c.changed)
        << c.world << ::testing::PrintToString(said);
    // The purge's record has the same form as the worlds record: digest, two spaces, relative
    // name, such as kept/kept.bmp. Searching for both together shows that the right bytes were
    // recorded.
    const std::string listed = setup::FileDigest(picture) + "  " + picture.lexically_relative(Inst("worlds")).string();
    EXPECT_EQ(record.find(listed) != std::string::npos, c.listed) << c.world << "\n" << record;
  }
}

// A world the user saved over differs from what the install recorded: it stays, with its kept copy
// and picture, and says so; the shipped version an install put beside it goes. Without a record of
// a world (an install older than the record), it is the user's too. The record may be listed, and
// so removed, before the worlds it names.
TEST_F(InstallList, RemovalLeavesTheWorldsTheUserChanged) {
  Write(Inst("worlds/TALVO480/desktop480.rwq"), "the installed world");
  Write(Inst("worlds/TALVO480/desktop480.rss"), "the installed saver settings");
  Write(Inst("worlds/the_star_gallery_480/the_star_gallery_480.rwq"), "the installed demo");
  // Taken while the three files still hold their installed text. Two of them are rewritten below
  // and so become the user's, while the .rss file stays as recorded.
  RecordWorlds({"TALVO480/desktop480.rwq", "TALVO480/desktop480.rss", "the_star_gallery_480/the_star_gallery_480.rwq"});
  // Written after the record and not named in it, so there is nothing to compare it with. In doubt
  // the world is kept.
  Write(Inst("worlds/unrecorded/old.rwq"), "installed before worlds were recorded");
  Write(Inst("worlds/TALVO480/desktop480.rwq"), "the user's saved world");
  Write(Inst("worlds/TALVO480/desktop480.rwq~"), "the installed world");
  Write(Inst("worlds/TALVO480/desktop480.bmp"), "its picture");
  Write(Inst("worlds/TALVO480/desktop480.rwq.new"), "a newer shipped world");
  Write(Inst("worlds/the_star_gallery_480/the_star_gallery_480.rwq"), "the user's saved demo");
  CRInstallList list;
  list.ILSetInstallFolder(Inst());
  list.ILAppendPackage("A", "Pack A");
  list.ILAppendEntry(IL_DIR, Inst("worlds"), "A");
  list.ILAppendEntry(IL_DIR, Inst("worlds/TALVO480"), "A");
  list.ILAppendEntry(IL_FIL, Inst("worlds/TALVO480/desktop480.rss"), "A");
  list.ILAppendEntry(IL_FIL, Inst("worlds/TALVO480/desktop480.rwq"), "A");
  // Two worlds follow the record in this list. If it were deleted in list order before being read,
  // the removal could no longer tell whether those worlds had changed.
  list.ILAppendEntry(IL_FIL, Inst("worlds/shipped.sha256"), "A");
  list.ILAppendEntry(IL_DIR, Inst("worlds/the_star_gallery_480"), "A");
  list.ILAppendEntry(IL_FIL, Inst("worlds/the_star_gallery_480/the_star_gallery_480.rwq"), "A");
  list.ILAppendEntry(IL_DIR, Inst("worlds/unrecorded"), "A");
  list.ILAppendEntry(IL_FIL, Inst("worlds/unrecorded/old.rwq"), "A");
  Remove(list, "A");
  EXPECT_FALSE(fs::exists(Inst("worlds/TALVO480/desktop480.rss"))) << "as installed: it goes";
  EXPECT_FALSE(fs::exists(Inst("worlds/shipped.sha256")));
  EXPECT_FALSE(fs::exists(Inst("worlds/TALVO480/desktop480.rwq.new")));
  EXPECT_EQ(Read(Inst("worlds/TALVO480/desktop480.rwq")), "the user's saved world");
  EXPECT_EQ(Read(Inst("worlds/TALVO480/desktop480.rwq~")), "the installed world");
  EXPECT_EQ(Read(Inst("worlds/TALVO480/desktop480.bmp")), "its picture");
  EXPECT_EQ(Read(Inst("worlds/the_star_gallery_480/the_star_gallery_480.rwq")), "the user's saved demo");
  EXPECT_EQ(Read(Inst("worlds/unrecorded/old.rwq")), "installed before worlds were recorded");
  const std::vector<std::string>& notes = list.ILNotes();
  // One wording serves both cases: two worlds that differ from their digest and one that has none.
  for (const char* kept : {"TALVO480/desktop480.rwq", "the_star_gallery_480/the_star_gallery_480.rwq", "unrecorded/old.rwq"})
    EXPECT_NE(std::find(notes.begin(), notes.end(), "Your saved world (changed since it was installed): " + Inst("worlds/") + kept),
              notes.end()) << kept;
}

TEST_F(InstallList, RemovalKeepsWhatTheSystemDoesNotOwn) {
  const fs::path outside = root / "outside";
  Write(outside / "victim", "keep");
  Write(outside / "sibling/file", "keep");
  fs::create_directory_symlink(outside / "sibling", Inst("linked"));
  fs::create_symlink(outside / "victim", Inst("link-to-file"));
  // The library at CANARY_LIBRARY creates this file as soon as it is loaded, so the file's absence
  // at the end proves that removal never loaded it.
  const std::string canary = (root / "canary-sang").string();
  setenv("CANARY_FILE", canary.c_str(), 1);
  const std::string user = platform::sys::UserName();
  ASSERT_EQ(RUSetRegText(HKEY_USERS, "someone-else\\Software\\talvo3d", "X", "1"), 1);
  ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, "Software\\Other", "X", "1"), 1);
  // This key lies under the current user's own name, so unlike the one of someone-else it may be
  // removed by its HKEY_USERS path.
  ASSERT_EQ(RUSetRegText(HKEY_USERS, (user + "\\Software\\Nimbrel\\Screensaver").c_str(), "X", "1"), 1);

  struct Case {
    int kind;
    std::string value;
  };
  // Each row is refused for its own reason: a path outside the folder, one that climbs out with
  // "..", one that passes through a link, a link itself, another user's key, the Software key that
  // other programs share. talvo3dX shows that a key must match as a whole name, not just by its
  // beginning.
  const Case kept[] = {
      {IL_FIL, (outside / "victim").string()},
      {IL_FIL, Inst("../outside/victim")},
      {IL_FIL, Inst("linked/file")},
      {IL_FIL, Inst("link-to-file")},
      {IL_DIR, Inst("linked")},
      {IL_DIR, outside.string()},
      {IL_REG, "HKEY_USERS\\someone-else\\Software\\talvo3d"},
      {IL_REG, "HKEY_CURRENT_USER\\Software"},
      {IL_REG, "HKEY_CURRENT_USER\\Software\\talvo3dX"},
      {IL_OCX, CANARY_LIBRARY},
  };
  CRInstallList list;
  list.ILSetInstallFolder(Inst());
  list.ILAppendPackage("A", "Pack A");
  for (const Case& c : kept) list.ILAppendEntry(c.kind, c.value, "A");
  // The one entry here that must be carried out. It shows that the refusals before it do not stop
  // the rest of the removal, and it adds no note. Ten refused rows less the control library give
  // nine notes.
  list.ILAppendEntry(IL_REG, "HKEY_USERS\\" + user + "\\Software\\Nimbrel", "A");
  Remove(list, "A");

  EXPECT_EQ(Read(outside / "victim"), "keep");
  EXPECT_EQ(Read(outside / "sibling/file"), "keep");
  EXPECT_TRUE(fs::is_symlink(Inst("linked")));
  EXPECT_TRUE(fs::is_symlink(Inst("link-to-file")));
  EXPECT_FALSE(fs::exists(canary)) << "a control library must never be loaded";
  EXPECT_TRUE(fs::exists(CANARY_LIBRARY));
  EXPECT_TRUE(RUIsRegKeyReadable("HKEY_USERS\\someone-else\\Software\\talvo3d"));
  EXPECT_TRUE(RUIsRegKeyReadable("HKEY_CURRENT_USER\\Software\\Other"));
  EXPECT_FALSE(RUIsRegKeyReadable(("HKEY_USERS\\" + user + "\\Software\\Nimbrel").c_str()));
  // Every refusal but the control's is noted for the log.
  EXPECT_EQ(list.ILNotes().size(), std::size(kept) - 1);
}

// Menu files lie outside the install folder, yet the product's own TALVO menu folder may be
// emptied and removed. A file one level up, among other programs' entries, stays even though the
// list names it.
TEST_F(InstallList, SystemLinksOutsideTheInstallFolderGo) {
  const fs::path menu = root / "data/applications/TALVO";
  Write(menu / "Lumbrix.desktop", "[Desktop Entry]\n");
  Write(root / "data/applications/Other.desktop", "[Desktop Entry]\n");
  CRInstallList list;
  list.ILSetInstallFolder(Inst());
  list.ILAppendPackage(kWholeProductKey, "Talvo");
  list.ILAppendEntry(IL_FIL, (menu / "Lumbrix.desktop").string(), kWholeProductKey);
  list.ILAppendEntry(IL_FIL, (root / "data/applications/Other.desktop").string(), kWholeProductKey);
  list.ILAppendEntry(IL_DIR, menu.string(), kWholeProductKey);
  Remove(list, kWholeProductKey);
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_TRUE(fs::exists(root / "data/applications/Other.desktop"));
}

// The saver is installed as a link to the install's program and a line in the user's xscreensaver
// list: removing the product takes both away, and leaves the list's other lines as they were.
TEST_F(InstallList, TheSaverLinkAndItsXscreensaverLineGo) {
  const char* home = std::getenv("HOME");
  // Copied into a string because the setenv below may make the pointer from getenv invalid.
  const std::string oldHome = home ? home : "";
  // Must come before the saver calls, so that they work on the scratch home and not on the real
  // .xscreensaver of whoever runs the test.
  setenv("HOME", (root / "home").c_str(), 1);
  char savers[RU_MAX_PATH + 1];
  ASSERT_TRUE(RUGetScreenSaverDirectory(savers));
  const fs::path saver = fs::path(savers) / SS_SAVER_FILE;
  fs::create_directories(saver.parent_path());
  Write(Inst("bin/Nimbrel"), "saver");
  fs::create_symlink(Inst("bin/Nimbrel"), saver);
  char line[2 * RU_MAX_PATH + 1];
  ASSERT_TRUE(RSGetXScreensaverLine(line));
  // Uneven spacing, a continued empty line and a blank line at the end are there on purpose:
  // adding the saver's line and taking it out again must give back the same bytes.
  const std::string others = "timeout: 0:10:00\nprograms:\t\t\\\n  maze -root  \\n\\\n\n";
  Write(root / "home/.xscreensaver", others);
  ASSERT_EQ(RSAddToXScreensaver(), 1);

  CRInstallList list;
  list.ILSetInstallFolder(Inst());
  list.ILAppendPackage(kWholeProductKey, "Talvo");
  list.ILAppendEntry(IL_FIL, saver.string(), kWholeProductKey);
  Remove(list, kWholeProductKey);
  // symlink_status looks at the link itself. Following it would report a link left behind as gone
  // if its target were missing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(saver)));
  EXPECT_EQ(Read(root / "home/.xscreensaver"), others);
  EXPECT_TRUE(fs::exists(Inst("bin/Nimbrel")));  // the link went, not what it points to
  if (home) setenv("HOME", oldHome.c_str(), 1);
  else unsetenv("HOME");
}

TEST_F(InstallList, MergeAddsThePackListOnce) {
  // The main list holds full paths and the pack's list relative ones. The pack's bin/talvo must be
  // joined to the install folder before the two can be seen as the same entry.
  Write(List(), PackageLine("FREEWARE", "Talvo") + EntryLine("[FIL]", Inst("bin/talvo"), "FREEWARE"));
  Write(Inst("temp/RINSLIST.RDR"), PackageLine("FREEWARE", "Talvo") + PackageLine("P", "Pack") +
                                       EntryLine("[FIL]", "bin/talvo", "FREEWARE") +
                                       EntryLine("[DIR]", "worlds/p", "P") +
                                       EntryLine("[REG]", "HKEY_USERS\\u\\Software\\talvo3d", "P") +
                                       EntryLine("[FIL]", "../escape", "P") +
                                       EntryLine("[FIL]", "/etc/passwd", "P") +
                                       EntryLine("[OCX]", "C:\\x.ocx", "P"));
  std::vector<std::string> notes;
  ASSERT_EQ(MergeInstallList(Inst(), &notes), 1);
  // The three refused lines are ../escape, /etc/passwd and the control. The other three are
  // accepted, and as bin/talvo was already known, the merged list has three entries, not four.
  EXPECT_EQ(notes.size(), 3u);
  EXPECT_FALSE(fs::exists(Inst("temp/RINSLIST.RDR")));
  CRInstallList list;
  ASSERT_EQ(list.ILLoad(List()), 1);
  ASSERT_EQ(list.Packages().size(), 2u);
  ASSERT_EQ(list.Entries().size(), 3u);
  EXPECT_EQ(list.Entries()[0].value, Inst("bin/talvo")) << "the later copy stays";
  EXPECT_EQ(list.Entries()[1].value, Inst("worlds/p"));
  // Registry values are not paths in the install folder, so they are taken over without being
  // joined to it.
  EXPECT_EQ(list.Entries()[2].value, "HKEY_USERS\\u\\Software\\talvo3d");
}

TEST_F(InstallList, MergeKeepsThePackListUntilTheMainListIsSaved) {
  Write(Inst("temp/RINSLIST.RDR"), PackageLine("P", "Pack"));
  // A folder in place of the list makes loading fail, where a missing file would only mean an
  // empty list.
  fs::create_directories(List());  // the main list cannot be read
  EXPECT_EQ(MergeInstallList(Inst()), 0);
  EXPECT_TRUE(fs::exists(Inst("temp/RINSLIST.RDR")));
  // With nothing at that path the main list counts as empty, and the second try succeeds because
  // the first left the pack's list in place.
  fs::remove(List());
  EXPECT_EQ(MergeInstallList(Inst()), 1);
  EXPECT_FALSE(fs::exists(Inst("temp/RINSLIST.RDR")));
  EXPECT_EQ(Read(List()), PackageLine("P", "Pack"));
}

// The first argument is the key that remains. Its title ends up at index 1, where OLD was
// appended, OLD's entry gets NEW as its owner, and one live package is left of the two.
TEST_F(InstallList, RenameReownsEntries) {
  CRInstallList list;
  list.ILAppendPackage("NEW", "New title");
  list.ILAppendPackage("OLD", "Old title");
  list.ILAppendEntry(IL_FIL, "/f", "OLD");
  ASSERT_EQ(list.ILRenamePackage("NEW", "OLD"), 1);
  int live = 0;
  list.ILCountPackages(&live);
  EXPECT_EQ(live, 1);
  EXPECT_EQ(list.Packages()[1].title, "New title");
  EXPECT_EQ(list.Entries()[0].owner, "NEW");
}

TEST_F(InstallList, VerifyNamesTheFirstMissingItem) {
  Write(Inst("a"), "x");
  CRInstallList list;
  std::string missing;
  // A package without entries does not verify, so an unknown key cannot pass for a complete
  // install.
  EXPECT_EQ(list.ILVerifyPackage("A", &missing), 0) << "no entries at all";
  list.ILAppendEntry(IL_DIR, Inst("nowhere"), "A");
  list.ILAppendEntry(IL_NAM, "OTHER", "A");
  // Neither the folder nor the package OTHER exists, yet the answer is 1: entries of these kinds
  // are not checked, but they do count as entries.
  EXPECT_EQ(list.ILVerifyPackage("A", &missing), 1) << "folders and packages are passed over";
  list.ILAppendEntry(IL_FIL, Inst("a"), "A");
  EXPECT_EQ(list.ILVerifyPackage("A", &missing), 1);
  list.ILAppendEntry(IL_FIL, Inst("gone"), "A");
  // This key is missing too, but it comes after the file in the list, so the file is the one that
  // is named.
  list.ILAppendEntry(IL_REG, "HKEY_CURRENT_USER\\Software\\talvo3d\\none", "A");
  EXPECT_EQ(list.ILVerifyPackage("A", &missing), 0);
  EXPECT_EQ(missing, Inst("gone"));
}

// Four processes add 25 entries each to one file, so 100 must be there at the end.
TEST_F(InstallList, ParallelWritersLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kEach = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0; i < kEach; ++i) {
        // The lock has to span both the load and the save. If two writers loaded the same list,
        // the second save would overwrite the entry of the first. It is released at the end of
        // each round, which lets the writers take turns.
        InstallListLock lock(List());
        CRInstallList list;
        // The first writer finds no file, and that is fine. Only a list that is there but cannot
        // be read ends the child.
        if (!lock.Held() || list.ILLoadFile(List()) == CRInstallList::Load::Failed) _exit(1);
        // Writer and round make each value unique, as in "/w3/24", so entries dropped as
        // duplicates cannot be mistaken for lost ones.
        list.ILAppendEntry(IL_FIL, "/w" + std::to_string(w) + "/" + std::to_string(i), "A");
        if (!list.ILSave(List())) _exit(2);
      }
      // _exit ends the child without running the parent's exit handlers or flushing its copied
      // output buffers, and keeps it from going on with the tests.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code means something only if the child ended by itself, so that is asked first.
    // Code 1 stands for the lock or the load, 2 for the save.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  CRInstallList list;
  ASSERT_EQ(list.ILLoad(List()), 1);
  EXPECT_EQ(list.Entries().size(), static_cast<size_t>(kWriters * kEach));
}

}  // namespace
