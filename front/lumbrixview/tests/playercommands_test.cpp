// The player's commands: the project's permissions to edit ([AEW]), save ([ASW]) and make a new
// world ([ANW]) against the commands they gate, the ids the player gives other commands, and the
// editing that happens only with [AEW].
#include <gtest/gtest.h>

#include "engine.h"
#include "mainframe.h"
#include "snapshots.h"
#include "support/playerscratch.h"
#include "support/testplayer.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

// An icon of the current room selected, as a click on it does.
bool SelectAnIcon() {
  CRSector* room = WHState().currentRoom;
  for (CRItem* item = room ? room->items : nullptr; item; item = item->next) {
    if (item->kind != IT_KIND_ICON || item->function == IT_FUNCTION_FIXED) continue;
    WHState().world->WOSelect(room, item);
    item->ITFillRecord(&WHSnap().selected);
    return true;
  }
  return false;
}

int ItemsInRoom() {
  int count = 0;
  WHState().currentRoom->SECountItems(&count);
  return count;
}

enum class Needs { Edit, Save, NewWorld, Always, Never };

}  // namespace

TEST(PlayerCommands, PermissionsGateTheirCommands) {
  const struct {
    int id;
    Needs needs;
  } rows[] = {
      {32816, Needs::Edit},     {32800, Needs::Edit},     {32890, Needs::Edit},     {32865, Needs::Edit},
      {32823, Needs::Never},    // nothing of the architecture is selected
      {57635, Needs::Edit},     {57634, Needs::Edit},     {32818, Needs::Save},     {32817, Needs::Save},
      {32829, Needs::NewWorld}, {32871, Needs::NewWorld}, {32832, Needs::Never},    {32863, Needs::Never},
      {32884, Needs::Never},    {32885, Needs::Never},    {32893, Needs::Never},    {32895, Needs::Never},
      {32891, Needs::Never},    {32882, Needs::Always},   {32888, Needs::Always},   {32889, Needs::Always},
      {32799, Needs::Always},   {32795, Needs::Always},   {32825, Needs::Always},   {32789, Needs::Always},
  };
  const struct {
    int edit, save, newWorld;
  } permissions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto& allowed : permissions) {
    SCOPED_TRACE("AEW " + std::to_string(allowed.edit) + " ASW " + std::to_string(allowed.save) + " ANW " +
                 std::to_string(allowed.newWorld));
    RMUProject project = lvtest::SampleProject();
    project.allowEdit = allowed.edit;
    project.allowSave = allowed.save;
    project.allowNewWorld = allowed.newWorld;
    lvtest::Player player(lvtest::WriteProject(lvtest::FreshFolder("permissions"), project));
    ASSERT_TRUE(player.started);
    player.StartWorld();
    ASSERT_TRUE(SelectAnIcon());
    for (const auto& row : rows) {
      bool expected = false;
      switch (row.needs) {
        case Needs::Edit: expected = allowed.edit; break;
        case Needs::Save: expected = allowed.save; break;
        case Needs::NewWorld: expected = allowed.newWorld; break;
        case Needs::Always: expected = true; break;
        case Needs::Never: expected = false; break;
      }
      EXPECT_EQ(player.app.MainFrame()->CommandState(row.id).enabled, expected) << row.id;
    }
    // Delete arrives whatever the permissions; the icon goes only where editing is allowed.
    const int before = ItemsInRoom();
    EXPECT_TRUE(player.app.MainFrame()->OnCommand(32795));
    for (int tick = 0; tick < 3; ++tick) player.app.RunTick();
    EXPECT_EQ(ItemsInRoom(), before - allowed.edit);
  }
}
