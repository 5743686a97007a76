/*
 * Builds group files through the engine's own record writers and brings them into the engine by
 * several routes. GroupFile steps append to the open file and return the object for chaining, and
 * Close() or Cut() ends the chain with the path. StandFor() makes the item record that points at
 * such a file, and the clipboard, answer and nesting routes start from it. FirstDifference()
 * stands apart and compares two saved texts.
 */
#include "support/groupfiles.h"

#include <algorithm>

#include "answers.h"
#include "clipboard.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordsin.h"
#include "support/enginehome.h"
#include "worldhost/itemcalls.h"
#include "worldhost/world.h"

namespace fs = std::filesystem;

namespace whtest {

GroupFile::GroupFile(const fs::path& path) : path_(path), file_(std::fopen(path.c_str(), "wb"), &std::fclose) {}

GroupFile& GroupFile::Item(const char* title, const std::function<void(CItemProp&)>& fill) {
  CItemProp record;
  record.IPInitialise();
  RUSafeStrncpy(record.title, title, RK_TEXT - 1);
  record.scale = 1.0f;
  if (fill) fill(record);
  FFWriteItemProp(file_.get(), &record);
  return *this;
}

GroupFile& GroupFile::Group(const char* title) {
  Item(title, [](CItemProp& r) { r.isg = 1; });
  return Item((std::string(title) + " part").c_str(), [](CItemProp& r) { r.groupIndex = kGroupMember; });
}

GroupFile& GroupFile::World(const std::function<void(CWorldProp&)>& fill) {
  CWorldProp record;
  record.WPInitialise();
  // Unlike in Item(), fill is called without a check, so an empty function would throw here.
  fill(record);
  FFWriteWorldProp(file_.get(), &record);
  return *this;
}

GroupFile& GroupFile::Room(const char* name) {
  CRoomProp record;
  record.RPInitialise();
  RUSafeStrncpy(record.name, name, RK_ROOMNAME - 1);
  record.walls = 4;
  record.wallLength = 8.0f;
  // The picture is named beside the group file, whichever folder that is; nothing here creates it.
  const std::string picture = (path_.parent_path() / "grey.bmp").string();
  for (char* texture : {record.wallTexture, record.floorTexture, record.ceilingTexture})
    RUSafeStrncpy(texture, picture.c_str(), RK_TEXT - 1);
  FFWriteRoomProp(file_.get(), &record);
  record.RPTerminate();
  return *this;
}

GroupFile& GroupFile::Text(const std::string& text) {
  std::fputs(text.c_str(), file_.get());
  return *this;
}

std::string GroupFile::Cut(std::uintmax_t bytes) {
  // Closing first flushes what stdio still buffers, so that file_size() counts it all; a 1000-byte
  // file cut by 10 then keeps 990. bytes must not exceed the size, and no block can be added
  // afterwards.
  file_.reset();
  fs::resize_file(path_, fs::file_size(path_) - bytes);
  return path_.string();
}

std::string GroupFile::Close() {
  file_.reset();
  return path_.string();
}

CItemProp StandFor(const std::string& file, const char* title) {
  CItemProp stand;
  stand.IPInitialise();
  RUSafeStrncpy(stand.title, title, RK_TEXT - 1);
  RUSafeStrncpy(stand.shapeFile, file.c_str(), RK_TEXT - 1);
  stand.scale = 1.0f;
  return stand;
}

void CopyStandFor(const std::string& file) {
  CItemProp& clipboard = WHClipboardRecord();
  const CItemProp stand = StandFor(file);
  clipboard.IPInitialise();
  clipboard.IPCopyFrom(&stand);
  WHSetClipState(clipboard, WO_CLIP_COPIED, 1);
}

std::vector<GroupDoor> GroupDoors(const fs::path& folder) {
  return {
      {"a drop or New Icon of a file of a group file type",
       [folder](const std::string& file) {
         // A file type whose shape is the group file, as one made for that group would be.
         if (!WHState().fileTypes) {
           WHState().fileTypes = new CRFileTypeList;  // the engine's to drop
           WHState().fileTypes->FLInitialise();
           WHState().fileTypes->FLPrepare();
         }
         auto* type = new CRFileType;
         type->FTInitialise();
         type->FTSetFileType("Group");
         type->FTSetFileEnding(".grp");
         type->FTSetUnSelectedShape(file.c_str());
         WHState().fileTypes->FLAddFileType(type);
         // The dropped file shares only its stem with the group file, castle.riq giving
         // castle.grp; the group is named by the type's shape, not by this content.
         const std::string dropped = WriteFile(folder / (fs::path(file).stem().string() + ".grp"), "x");
         const int result = RAPNewItem(dropped.c_str());
         // A world block read would have loaded the list again.
         if (WHState().fileTypes) WHState().fileTypes->FLDeleteFileType("Group");
         return result;
       }},
      {"a helper's answer for a new item",
       [](const std::string& file) {
         CItemProp answer = StandFor(file);
         return RAPApplyItemAnswer(answer);
       }},
      {"a paste of an item standing for a group file",
       [](const std::string& file) {
         CopyStandFor(file);
         // Folds any answer other than 1 into 2, so that only a 1 from the paste counts as the
         // group brought in.
         return WHState().world->WOPasteItem() == 1 ? 1 : 2;
       }},
      {"another group file naming it",
       [folder](const std::string& file) {
         // Close() ends the chain so that outer.riq is complete on disk before the engine is
         // handed a record that names it.
         const std::string outer = GroupFile(folder / "outer.riq").Group("Outer").Item("Inner", [&](CItemProp& r) {
           RUSafeStrncpy(r.shapeFile, file.c_str(), RK_TEXT - 1);
         }).Close();
         CItemProp stand = StandFor(outer);
         return RAPAddItemFromRecord(&stand);
       }},
  };
}

std::string FirstDifference(const std::string& saved, const std::string& before) {
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < std::min(saved.size(), before.size()) && saved[i] == before[i]; ++i)
    if (saved[i] == '\n') ++line, start = i + 1;
  if (saved == before) return "";
  const auto lineAt = [start](const std::string& text) { return text.substr(start, text.find('\n', start) - start); };
  return "line " + std::to_string(line) + ": \"" + lineAt(before).substr(0, 160) + "\" became \"" +
         lineAt(saved).substr(0, 160) + "\"";
}

}  // namespace whtest
