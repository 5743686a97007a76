// The user's statement file: set from the world's record when it is read, and by the helpers that
// hand the user statements to run (a film's, or none).
#include "userstatements.h"

#include "engine.h"
#include "trustcover.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/sector.h"

namespace {

constexpr int kFailed = 2;

}  // namespace

int WHGiveUserWorldStatements(const char* statementFile) {
  CRSector* room = WHState().currentRoom;
  CRItem* user = WHState().user;
  if (!WHState().world || !room || !user) return 1;
  const char* file = statementFile ? statementFile : "";
  const bool ok = user->ITReplaceStatements(file) || !*file;  // an empty name leaves none
  room->SEUpdateRunList(user);
  return ok ? 1 : kFailed;
}

int RAPAddOXEL2User(const char* statementFile) {
  WHNoteHostUserStatements(nullptr);
  const int result = WHGiveUserWorldStatements(statementFile);
  // What the figure parsed just now is what the host gave it.
  if (WHState().world && WHState().currentRoom) WHNoteHostUserStatements(WHState().user);
  return result;
}
