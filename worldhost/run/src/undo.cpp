// The undo list: the names of the undo files, oldest first, and the cursor that lists them.
#include "worldhost/undo.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "snapshots.h"
#include "texts.h"
#include "worldread.h"

namespace {

class CRUndoList {
 public:
  int ULInitialise() {
    names.clear();
    return 1;
  }
  int ULAdd(const char* name) {
    names.emplace_back(name);
    return 1;
  }
  int ULCount() const { return static_cast<int>(names.size()); }
  // The n-th name from the oldest (1-based); n of 0 or less gives the oldest.
  int ULGet(int n, char* buffer) const {
    if (names.empty() || n > ULCount()) return 0;
    return WHCopyOut(buffer, RU_MAX_PATH + 1, names[n < 1 ? 0 : n - 1].c_str());
  }
  int ULRemove(int n) {
    if (n < 1 || n > ULCount()) return 0;
    names.erase(names.begin() + (n - 1));
    return 1;
  }
  int ULClear() {
    while (!names.empty()) names.pop_back();
    return 1;
  }

 private:
  std::vector<std::string> names;
};

struct UndoState {
  std::unique_ptr<CRUndoList> list;  // null until the first undo file
  int cursor = 0;
};

UndoState& Undo() {
  static UndoState state;
  return state;
}

}  // namespace

int RAPAddRUDFile(const char* name) {
  if (!name || !*name || std::strlen(name) > RU_MAX_PATH) return 2;
  UndoState& undo = Undo();
  if (!undo.list) {
    undo.list = std::make_unique<CRUndoList>();
    undo.list->ULInitialise();
  }
  return undo.list->ULAdd(name) ? 1 : 2;
}

int RAPGetFirstRUDFile(char* buffer) {
  UndoState& undo = Undo();
  undo.cursor = 0;
  if (!undo.list || !undo.list->ULCount() || !undo.list->ULGet(undo.list->ULCount(), buffer)) return 2;
  undo.cursor = undo.list->ULCount();
  return 1;
}

int RAPGetNextRUDFile(char* buffer) {
  UndoState& undo = Undo();
  if (undo.cursor <= 0 || !undo.list) return 2;
  --undo.cursor;
  if (undo.cursor == 0 || !undo.list->ULGet(undo.cursor, buffer)) return 2;
  return 1;
}

int RAPPerformSectorUndo(int n) {
  UndoState& undo = Undo();
  if (!undo.list) return 2;
  const int count = undo.list->ULCount();
  const int from = count - n + 1;
  char name[RU_MAX_PATH + 1] = "";
  if (!undo.list->ULGet(from, name)) return 2;
  bool loaded = false;
  WHReloadThroughTemp(name, 0, &loaded);
  // A failed load keeps the running world (the reload falls back to it): nothing was undone, so
  // the names stay.
  if (!loaded) return 2;
  for (int entry = count; entry >= from && entry >= 1; --entry) undo.list->ULRemove(entry);
  if (WHState().currentRoom) WHRefreshSnapshots();
  return 1;
}

int RAPTerminateRUD() {
  UndoState& undo = Undo();
  if (undo.list) undo.list->ULClear();
  undo.list.reset();
  undo.cursor = 0;
  RSDeleteProcessRUDFiles();
  return 1;
}
