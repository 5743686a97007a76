// The selected item's input in the extruder mode: where each code goes, the extrusion steps, and
// that a shape of a read-only world is never written — the first change makes a copy in the
// user's data folder that the item then names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/vgen.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/worldfixture.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"

namespace {

namespace fs = std::filesystem;

// One popped queue entry without its text and flags, so the tests that use it say nothing about
// those two.
struct Entry {
  int command;
  float magnitude;
  bool operator==(const Entry&) const = default;
};

// Pops until the queue reports that it is empty, so the entries come in the order they were pushed
// and none is left for the next case.
std::vector<Entry> Drain(CRItem* item) {
  std::vector<Entry> out;
  int command = 0, flags = 0;
  float magnitude = 0.0f;
  char text[RU_MAX_PATH + 1];
  while (item->inputQueue->FIPopFIFOCommand(&command, &magnitude, text, &flags)) out.push_back({command, magnitude});
  return out;
}

// Comparing this text instead of the entries shows the whole list when a check fails.
// std::to_string prints six decimals, so magnitudes that differ beyond the sixth decimal count as
// equal; an empty list gives an empty text.
std::string Describe(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) out += "(" + std::to_string(e.command) + " " + std::to_string(e.magnitude) + ")";
  return out;
}

// A seed 2 wide and 1 high, a translation step of 10 percent, the given instructions.
void WriteShape(const fs::path& path, int instructions, const char* texture = nullptr) {
  CRVGen shape;
  shape.RVInitialise();
  // The corners go round the rectangle in order, in the plane z = 0, so an extrusion along z
  // stands upright on the seed.
  for (const D3DVECTOR& v : {D3DVECTOR{0, 0, 0}, D3DVECTOR{2, 0, 0}, D3DVECTOR{2, 1, 0}, D3DVECTOR{0, 1, 0}})
    shape.RVAddSeedVertex(&v);
  shape.RVSetDeltaTranslation(10.0f);
  shape.RVSetDeltaRotation(0.25f);
  if (texture) shape.RVSetWrapSurfaceTexture(texture);
  const D3DVECTOR z{0, 0, 1};
  for (int i = 0; i < instructions; ++i) shape.RVAddInstruction(RVI_EXTRUDE, &z, 0.5f);
  fs::create_directories(path.parent_path());
  // ASSERT_EQ needs a function that returns void, and a failure leaves just this helper: the test
  // that called it goes on.
  ASSERT_EQ(shape.RVSave(path.c_str()), 1);
}

// A folder that does not exist counts as empty, because the iterator would throw on it; the data
// folder may well be missing when no copy was made.
int FilesIn(const fs::path& folder) {
  if (!fs::exists(folder)) return 0;
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

struct Instruction {
  int code;
  D3DVECTOR vector;
  float magnitude;
};

// A file that cannot be restored gives an empty list, just like a shape without instructions, so a
// caller has to expect a count above 0 to tell the two apart.
std::vector<Instruction> InstructionsOf(const std::string& path) {
  CRVGen shape;
  shape.RVInitialise();
  std::vector<Instruction> out;
  if (!shape.RVRestore(path.c_str())) return out;
  Instruction in{};
  for (int more = shape.RVGetFirstInstruction(&in.code, &in.vector, &in.magnitude); more;
       more = shape.RVGetNextInstruction(&in.code, &in.vector, &in.magnitude))
    out.push_back(in);
  return out;
}

// The members are initialised in the order they are declared, all before the constructor's body:
// user is taken from fx, so fx stands first, and both folders exist by the time the body names
// them.
class TargetInput : public ::testing::Test {
 protected:
  TargetInput() {
    // Sends the copies of shapes into a fresh folder of the test's instead of the data folder of
    // whoever runs it.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The fixture names the world without writing its file. The stem of this name is what the
    // copy's folder is later expected to begin with: "garden-".
    fx.Scope().Display().RDSetRWQFile((worldFolder / "garden.rwq").c_str());
    user->shown = 0;  // the user's queue is read, not run
    item = fx.AddBox(fx.Room(0), 4.0f, 4.0f, 5.0f, 5.0f, 1.0f);
    item->index = 100;
    item->roomIndex = fx.Room(0)->id;
    // The size divides the moves: 0.3 / 2 gives 0.15 of the travel distance for one step.
    item->size = 2.0f;
    std::strcpy(item->name, "Pillar");
    fx.World().WOSelect(fx.Room(0), item);
    fx.World().WOSetActionMode(RAP_MODE_EXTRUDER);
  }
  // Later tests in the same process must not find this fixture's folder in the environment.
  ~TargetInput() override { unsetenv("XDG_DATA_HOME"); }

  // The item that the selection names now (an extrusion step replaces it).
  CRItem* Selected() {
    // Both start as null, so a selection that fills nothing in comes back as null, which the
    // callers check before they use it.
    CRSector* room = nullptr;
    CRItem* selected = nullptr;
    fx.World().WOGetSelection(&room, &selected);
    return selected;
  }
  // Stored name and current shape are set to the same file, as both are compared with the copy
  // after a step.
  void GiveShape(const fs::path& path) {
    std::strcpy(item->shapeFile, path.c_str());
    item->ITSetCurrentShape(path.c_str());
  }
  fs::path DataFolderFiles() const { return data / "talvo3d" / "worlddata"; }

  whtest::WorldFixture fx;
  CRItem* user = fx.User();
  CRItem* item = nullptr;
  const fs::path data = whtest::FreshFolder("extrude-data");
  const fs::path worldFolder = whtest::FreshFolder("extrude-world");
};

TEST_F(TargetInput, CodesGoToTheItemTheUserOrTheWorld) {
  const float travel = fx.World().travelDistance;
  // With size 2 a move is 0.15 * travel and a fine step a tenth of that, 0.015 * travel; turns and
  // zooms do not depend on the size.
  const float move = 0.3f / item->size * travel, turn = 0.02f * travel, zoom = 1.0f * travel;
  // A magnitude of -1 is expected for codes that carry no distance or angle. CMD_FLAG_TWICE
  // doubles the entry for CMD_UP but not for CMD_ROLLLEFT, and CMD_CUT goes to both queues.
  const struct Case {
    int code, flags, result;
    std::vector<Entry> toItem, toUser;
  } cases[] = {
      {CMD_UP, CMD_FLAG_TWICE, 1, {{CMD_UP, move}, {CMD_UP, move}}, {}},
      {CMD_SHIFTLEFT, 0, 1, {{CMD_SHIFTLEFT, move}}, {}},
      {CMD_DOWN, FIFO_FINE_STEP, 1, {{CMD_DOWN, move / 10}}, {}},
      {CMD_ROLLLEFT, CMD_FLAG_TWICE, 1, {{CMD_ROLLLEFT, turn}}, {}},
      {CMD_AUTOLEVEL, 0, 1, {{CMD_AUTOLEVEL, -1.0f}}, {}},
      {CMD_PRINT, 0, 1, {{CMD_PRINT, -1.0f}}, {}},
      {CMD_ZOOMIN, 0, 1, {}, {{CMD_ZOOMIN, zoom}}},
      {CMD_CUT, 0, 1, {{CMD_CUT, -1.0f}}, {{CMD_CUT, -1.0f}}},
      {CMD_UNDO, 0, 1, {}, {{CMD_UNDO, -1.0f}}},
      {CMD_GOTO, 0, 0, {}, {}},
      {99, 0, 0, {}, {}},
      // Without a shape file the moves and turns have nothing to extrude.
      {CMD_FORWARD, 0, 0, {}, {}},
      {CMD_TURNUP, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(RAPUserInput(c.code, c.flags), c.result);
    // Both queues are emptied in each case, also where nothing is expected, so a stray entry fails
    // its own case and not the next.
    const std::vector<Entry> toItem = Drain(item), toUser = Drain(user);
    EXPECT_EQ(Describe(toItem), Describe(c.toItem));
    EXPECT_EQ(Describe(toUser), Describe(c.toUser));
  }
  // The input target switches through the action-mode call.
  EXPECT_EQ(RAPUserInput(56, 0), 1);
  EXPECT_EQ(fx.World().WOIsInputTarget(1), 1);
  EXPECT_EQ(RAPUserInput(57, 0), 1);
  EXPECT_EQ(fx.World().WOIsInputTarget(0), 1);
}

// Calls WOAddExtrusionStep directly on a shape restored for each case, without the routing of
// RAPUserInput, so the instructions can be read from the shape in memory.
TEST_F(TargetInput, ExtrusionStepsAddOrRemoveOneInstruction) {
  // The 0.2 is a tenth of the width 2, not of the height 1, and 0.25 is the rotation step set by
  // WriteShape. A backward step takes one instruction away: 2 become 1, while 0 is refused with
  // result 0.
  const struct Case {
    int code, startWith, result;
    std::vector<int> codes;  // the instructions afterwards
    D3DVECTOR vector;        // of the last one added
    float magnitude;
  } cases[] = {
      // A seed 2 wide and 1 high with a step of 10 percent: 0.2 along z.
      {CMD_FORWARD, 0, 1, {RVI_EXTRUDE}, {0, 0, 1}, 0.2f},
      {CMD_BACKWARD, 0, 0, {}, {}, 0},
      {CMD_BACKWARD, 2, 1, {RVI_EXTRUDE}, {}, 0},
      {CMD_TURNLEFT, 0, 1, {RVI_HINGE_RIGHT}, {0, 1, 0}, 0.25f},
      {CMD_TURNRIGHT, 0, 1, {RVI_HINGE_LEFT}, {0, 1, 0}, 0.25f},
      {CMD_LOOKUP, 0, 1, {RVI_HINGE_TOP}, {1, 0, 0}, 0.25f},
      {CMD_LOOKDOWN, 0, 1, {RVI_HINGE_BOTTOM}, {1, 0, 0}, 0.25f},
      {CMD_TURNUP, 0, 0, {}, {}, 0},
      {CMD_TURNDOWN, 1, 0, {RVI_EXTRUDE}, {}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CRVGen shape;
    shape.RVInitialise();
    // The counter gives each case its own file, since CMD_BACKWARD occurs twice and the code alone
    // would not tell them apart.
    const fs::path file = worldFolder / ("case" + std::to_string(n++) + ".rsf");
    WriteShape(file, c.startWith);
    ASSERT_EQ(shape.RVRestore(file.c_str()), 1);
    EXPECT_EQ(fx.World().WOAddExtrusionStep(&shape, item, c.code), c.result);
    std::vector<int> codes;
    // Declared outside the loop because the checks below read the last instruction from it; they
    // rely on the closing call, which returns 0, leaving it as it was.
    Instruction in{};
    for (int more = shape.RVGetFirstInstruction(&in.code, &in.vector, &in.magnitude); more;
         more = shape.RVGetNextInstruction(&in.code, &in.vector, &in.magnitude))
      codes.push_back(in.code);
    EXPECT_EQ(codes, c.codes);
    // Only where the shape began empty is the last instruction surely the one just added; the
    // other cases give no vector to compare.
    if (c.result && c.startWith == 0) {
      EXPECT_FLOAT_EQ(in.vector.x, c.vector.x);
      EXPECT_FLOAT_EQ(in.vector.y, c.vector.y);
      EXPECT_FLOAT_EQ(in.vector.z, c.vector.z);
      EXPECT_FLOAT_EQ(in.magnitude, c.magnitude);
    }
  }
}

TEST_F(TargetInput, ABackwardStepOnAShapeWithoutInstructionsChangesNothing) {
  const fs::path original = worldFolder / "plain.rsf";
  WriteShape(original, 0);
  GiveShape(original);
  const std::string before = whtest::ReadFile(original);
  EXPECT_EQ(RAPUserInput(CMD_BACKWARD, 0), 0);
  EXPECT_EQ(whtest::ReadFile(original), before);
  // A step that succeeds replaces the item, so the same pointer shows that the refused step
  // stopped before the rebuilding.
  EXPECT_EQ(Selected(), item) << "the item was not rebuilt";
  EXPECT_STREQ(item->shapeFile, original.c_str());
  EXPECT_EQ(fx.World().WOIsChanged(), 0);
  EXPECT_EQ(FilesIn(DataFolderFiles()), 0) << "no copy is left behind";
}

TEST_F(TargetInput, ExtrudingAShapeOfAReadOnlyWorldWritesOnlyTheCopy) {
  // An old shape file (no version: saved, it is written in the current form) whose
  // texture stands for the world's folder, in a folder nobody may write to.
  const fs::path original = worldFolder / "pillar.rsf";
  WriteShape(original, 1, "?TALVORWQDIR?stone.bmp");
  // Cuts the version out by its form: [BVR], a number in brackets, a number and the line end. If
  // the saved form changed, nothing would match and the test would run on a current file without
  // saying so.
  std::string text = std::regex_replace(whtest::ReadFile(original), std::regex("\\[BVR\\]\\[[0-9]+\\][0-9]+\r\n"), "");
  fs::remove(original);
  whtest::WriteFile(original, text);
  fs::permissions(original, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Read and execute let the owner list and enter the folder, but no name can be made, replaced or
  // removed in it. Root is not bound by these modes.
  fs::permissions(worldFolder, fs::perms::owner_read | fs::perms::owner_exec);
  // The names are joined as the folder yields them, unsorted, so the comparison at the end relies
  // on an untouched folder giving the same order twice.
  const auto listing = [&] {
    std::string names;
    for (const auto& entry : fs::directory_iterator(worldFolder)) names += entry.path().filename().string() + " ";
    return names;
  };
  const std::string filesBefore = listing();
  GiveShape(original);

  EXPECT_EQ(RAPUserInput(CMD_FORWARD, 0), 1);
  CRItem* rebuilt = Selected();
  ASSERT_NE(rebuilt, nullptr);
  const fs::path copy = rebuilt->shapeFile;
  EXPECT_EQ(copy.parent_path().parent_path(), DataFolderFiles());
  // rfind from position 0 can match just at the start, which makes this a test for the prefix.
  EXPECT_EQ(copy.parent_path().filename().string().rfind("garden-", 0), 0u);
  EXPECT_STREQ(rebuilt->currentShape, copy.c_str());
  EXPECT_EQ(fx.World().WOIsChanged(), 1);
  // The one instruction of the original and the one just added.
  EXPECT_EQ(InstructionsOf(copy).size(), 2u);

  // The next step changes the copy in place.
  EXPECT_EQ(RAPUserInput(CMD_FORWARD, 0), 1);
  // The selection is asked again because this step, too, may replace the item, and the earlier
  // pointer must not be used after that.
  rebuilt = Selected();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(fs::path(rebuilt->shapeFile), copy);
  EXPECT_EQ(InstructionsOf(copy).size(), 3u);
  EXPECT_EQ(FilesIn(DataFolderFiles()), 1);

  // Write permission comes back before the checks, so that the folder can be cleared away
  // afterwards.
  fs::permissions(worldFolder, fs::perms::owner_all);
  EXPECT_EQ(whtest::ReadFile(original), text) << "the world's shape is untouched";
  EXPECT_EQ(listing(), filesBefore) << "nothing new beside it";
  CRVGen saved;
  saved.RVInitialise();
  ASSERT_EQ(saved.RVRestore(copy.c_str()), 1);
  char texture[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(saved.RVGetWrapSurfaceTexture(texture), 1);
  EXPECT_EQ(fs::path(texture), worldFolder / "stone.bmp") << "the copy names the world's texture in full";
}

}  // namespace
