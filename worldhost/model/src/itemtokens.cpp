// CRItem: expanding the world-folder token in every path the item holds. Files that the paths
// name (texture lists, statement, shape and mesh files) are never rewritten in a world's folder:
// the calls below tell the readers which folder the tokens inside those files stand for.
#include "corekit/pathtokens.h"
#include "corekit/ravbuilder.h"
#include "corekit/statementnorm.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "corekit/vgen.h"
#include "statementread.h"
#include "texts.h"
#include "worldhost/item.h"

void WHExpandStatementPath(char* path, const char* token, const char* folder) {
  RUSubstitute4Variable(path, token, folder);
  // Only a re-mapped copy is rewritten with its tokens expanded, which takes reading it; a world's
  // own file is read when its item loads it, and is only told here which folder its tokens stand
  // for (every item that names it would otherwise parse it once more).
  if (RUReMapDeRelativiseRCV(path))
    RUDeRelativiseRCV(path, folder);
  else
    RUSetTokenFolder(path, folder);
}

std::string WHReplacedStatementPath(const char* text) {
  char path[IT_TEXT] = "";
  WHCopyText(path, text ? text : "");
  char folder[RU_MAX_PATH + 1] = "";
  RUGetPathFromFile(folder, path);
  WHExpandStatementPath(path, RU_TOKEN_WORLDDIR, folder);
  return path;
}

int CRItem::ITExpandPathTokens(const char* token, const char* folder) {
  ITWrittenChanged();
  for (char* path : {target, workingFolder}) RUSubstitute4Variable(path, token, folder);
  RUSubstitute4VariableInCommand(command, token, folder);

  RUSubstitute4Variable(pictureFile, token, folder);
  RUReMapDeRelativiseANB(pictureFile);
  RUDeRelativiseANB(pictureFile, token, folder);

  WHExpandStatementPath(statementFile, token, folder);

  for (char* shape : {shapeFile, selectedShape, currentShape}) {
    RUSubstitute4Variable(shape, token, folder);
    RUReMapDeRelativiseRSF(shape);
    RUDeRelativiseRSF(folder, shape);
    RUDeRelativiseRAV(folder, shape);
  }

  for (char* sound : {collisionSound, selectSound, openSound, deleteSound})
    RUSubstitute4Variable(sound, token, folder);
  return 1;
}

int CRItem::ITExpandPathTokensFor(const char* path) {
  if (!path || !path[0]) return 0;
  char folder[RU_MAX_PATH + 1];
  RUGetPathFromFile(folder, path);
  return ITExpandPathTokens(RU_TOKEN_WORLDDIR, folder);
}
