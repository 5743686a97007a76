// The world normaliser: makes a world file (".rwq") or an item or group file (".riq")
// self-contained. Every file it names (shapes, meshes, textures, texture and sound lists,
// statement files, its file-type list, its screen-saver settings) is copied into one target folder
// and every reference rewritten with path tokens, so that the folder can be moved, packed or
// burnt to a disc. Every step is written to the normaliser log.
//
// A run: new, NBInitialise, NBSetListHeadPointer and NBSetWorldPointer with none, callbacks,
// NBSetItemCount 0, NBSetTargetDirectory, NBLoadFile, NBGetItemCount, creating the target folder,
// NBCopyList, NBRelativize, NBSaveWorld, NBDeleteAllTheList.
//
// What a run never does: write into the source's own folder (a target folder that is the source's
// folder is refused by every stage that writes), rewrite or delete a file outside the target
// folder (each file is checked as it is written, whatever order the stages are called in), run a
// stage after a failed copy (relativising would rewrite the files the copy did not reach, and the
// saved world would lack them), copy over a file, run a stream plug-in (its files are not gathered; the log says so),
// or copy a file from outside the source's folder, the install folder and the target folder
// without the confirm callback's yes (each such file is listed in the log).
#pragma once

#include "corekit/limits.h"

class CWorldProp;
class CRoomProp;
class CItemProp;

// One element of the loaded list: exactly one room or item record, which it owns.
class CTheList {
 public:
  CTheList() {}
  ~CTheList();
  CTheList(const CTheList&) = delete;
  CTheList& operator=(const CTheList&) = delete;

  int TLInitialise();  // clears the three fields without deleting anything; 0

  CRoomProp* room = nullptr;
  CItemProp* item = nullptr;
  CTheList* next = nullptr;
};

// The log: with flag 0 opens it in the desktop's application for it; otherwise appends text
// (line breaks written as CR LF). Its place is fixed at first use: temp/Normaliz.txt of the
// install folder, else TALVNORM.LOG in the user's home folder.
int RSAppendNormaliserLog(const char* text, int flag);

// Each builder keeps its own loaded world record, list and element count, so that a group file
// normalised during a world's run (a file type may name one) never touches the run's.
class CRNormBuilder {
 public:
  typedef int (*ClickCallback)();
  // Asked for each file from outside the source's folder, the install folder and the target
  // folder before it is copied: 1 copies it. Without a callback such files are not copied.
  typedef int (*ConfirmCallback)(const char* path);

  CRNormBuilder() {}
  ~CRNormBuilder() {}  // leaves the loaded world and list alone: a caller may hold them

  int NBInitialise();
  int NBSetTargetDirectory(const char* folder);  // a separator is added when it has none
  int NBSetSourceFile(const char* path);
  int NBSetClickCallback(ClickCallback callback);
  int NBSetConfirmCallback(ConfirmCallback callback);
  int NBSetListHeadPointer(CTheList* head);
  int NBGetListHeadPointer(CTheList** head) const;
  int NBSetWorldPointer(CWorldProp* world);
  int NBGetWorldPointer(CWorldProp** world) const;
  int NBSetItemCount(int count);
  int NBGetItemCount(int* count) const;

  int NBLoadFile(const char* path);
  int NBCopyList();
  int NBCopyList(CTheList* list);
  int NBCopyWorld(CWorldProp* world);
  int NBCopyRoom(CRoomProp* room);
  int NBCopyItem(CItemProp* item);
  int NBRelativize();
  int NBRelativize(CTheList* list);
  int NBRevWorld(CWorldProp* world);
  int NBRevRoom(CRoomProp* room);
  int NBRevItem(CItemProp* item);
  int NBSaveWorld();
  int NBSaveWorld(const char* folder, CTheList* list);
  // Copies source into folder; out (RU_MAX_PATH + 1, may be the source's own buffer) receives the
  // copy's path. 1 without copying when either is empty.
  int NBCopyToTarget(const char* source, const char* folder, char* out);
  int NBConvertToRelative(char* path);
  int NBConvertRFTToRelative(const char* path);
  int NBConvertNSSToRelative(const char* path);
  int NBConvertRSSToRelative(const char* path);
  int NBDeleteAllTheList();
  int NBDeleteAllTheList(CTheList* list);

 private:
  friend struct NormGuardScope;
  friend struct LoadingScope;
  // What a load gathers, from the tag-file reader's callbacks.
  int TakeWorld(CWorldProp* world);
  int AddElement(CRoomProp* room);
  int AddElement(CItemProp* item);
  bool Refused();
  bool Blocked();
  int Counted(int copyResult);
  int EachElement(CTheList* list, int result, int (CRNormBuilder::*room)(CRoomProp*),
                  int (CRNormBuilder::*item)(CItemProp*));
  int CopyStage(char* field, bool plugin, bool list);
  int CopyShapeOrMesh(char* field);
  int CopyRoomFiles(CRoomProp* room);
  int CopyItemFiles(CItemProp* item);

  char target[RU_MAX_PATH + 1] = "";
  char sourceWorld[RU_MAX_PATH + 1] = "";
  char sourcePointer[RU_MAX_PATH + 1] = "";
  char sourceSettings[RU_MAX_PATH + 1] = "";
  char targetPointer[RU_MAX_PATH + 1] = "";
  char targetSettings[RU_MAX_PATH + 1] = "";
  char sourceDescription[RU_MAX_PATH + 1] = "";
  char targetDescription[RU_MAX_PATH + 1] = "";
  ClickCallback click = nullptr;
  ConfirmCallback confirm = nullptr;
  char announced[RU_MAX_PATH + 1] = "";  // the copy NBCopyToTarget has just logged
  bool copyFailed = false;                 // since the last load: no later stage runs
  CWorldProp* world = nullptr;             // the loaded world record
  CTheList* head = nullptr;                // the loaded rooms and items
  int count = 0;                           // elements made since the count was last set
};

// The tag-file reader's callbacks while a file is loaded: they gather into the builder whose
// NBLoadFile is reading on this thread (0, which stops a read, when there is none).
int GWorldFunc(CWorldProp* world);
int GRoomFunc(CRoomProp* room);
int GItemFunc(CItemProp* item);
// A new element holding a copy of the record; logs it, and counts it for the builder that is
// loading.
int GNBNewListElement(CRoomProp* room, CTheList** element);
int GNBNewListElement(CItemProp* item, CTheList** element);
int GNBAddListElement(CTheList* element, CTheList** head);  // at the end
// Normalises a group file into folder (its output takes the group file's name there), keeping
// the loaded world and list of a run in progress.
int NUNormaliseRIQFile(const char* groupFile, const char* folder);
