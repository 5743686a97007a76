// The room wizard's sheet, the exchange of values between a room record and the seven pages, the
// rule that opens or closes groups of page fields for the engine's job, and the display names of
// the folders that have no path.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/sheet.h"

class CRoomProp;
class CRFileNameList;

namespace spacesmith {

class CRWHead;
class CRWName;
class CRWShape;
class CRWTexture;
class CRWSound;
class CRWDoor;
class CRWCreate;

// Jobs (the record's WZY): what the engine asked for.
enum : int { kNoJob = -1, kDesktopRoom = 0, kNewRoom = 1, kThisRoom = 2 };
// Connection states (the record's JEN).
enum : int { kNoWallList = 0, kNotConnected = 1, kConnected = 2 };
// Open modes of the pages: a new room from their own starting values, or the record read.
enum : int { kNewRecord = 1, kRecordRead = 2 };
// Field groups of RWIsFieldGroupOpen, by what they guard.
enum : int {
  kGroupSizes = 0,      // shape page: height; walls and length also by the parent item's kind
  kGroupTextures = 1,   // texture page: wall and floor textures
  kGroupBumpSound = 2,  // sound page: the sound of bumping into a wall
  kGroupDoor = 3,       // door page: adding a door (a new room only)
};

class CRWizard : public platform::ui::PropertySheet {
 public:
  CRWizard();

  // Each -1 until set. The connection state follows the advanced shape options.
  int connection = -1;
  int job = -1;
  int parentKind = -1;
  // Hands the finished room back while the wizard is still open: false (the user told why) keeps
  // it on its page. Unset: Finish just closes it.
  std::function<bool(CRoomProp&)> handBack;

 protected:
  bool OnApplied() override;  // Finish: the pages into the record, then handBack

 private:
  friend int RWRunWizard(CRWizard* sheet, CRoomProp* record, int mode);
  CRoomProp* record_ = nullptr;  // the record RWRunWizard runs on
};

// The process's single instances that the pages and dialogs reach. The pages exist only while
// RWRunWizard runs.
struct Process {
  CRWizard* sheet = nullptr;
  CRWHead* head = nullptr;
  CRWName* name = nullptr;
  CRWShape* shape = nullptr;
  CRWTexture* texture = nullptr;
  CRWSound* sound = nullptr;
  CRWDoor* door = nullptr;
  CRWCreate* create = nullptr;
  CRFileNameList* temporary = nullptr;  // files deleted when the program ends
};
Process& Room();

// 1 when the user pressed Finish (record then holds the pages' values), 0 on Cancel. mode:
// kRecordRead copies the record into the pages first; kNewRecord leaves them as they start.
int RWRunWizard(CRWizard* sheet, CRoomProp* record, int mode);
// The two directions of the exchange. Always 1.
int RWRecordToPages(const CRoomProp* record);
int RWPagesToRecord(CRoomProp* record);

// Whether the fields of group may be changed, by the sheet's job, parent-item kind and connection
// state (every group is closed without a sheet).
int RWIsFieldGroupOpen(int group);
int FieldGroupOpen(int group, int job, int connection);

// The special folders: "_desktop_", "_control_panel_", "_printers_" and their display names,
// compared exactly; any other text stays as it is. Always 1.
int RWFolderToDisplayName(const std::string& value, std::string& out);
int RWDisplayNameToFolder(const std::string& text, std::string& out);

}  // namespace spacesmith
