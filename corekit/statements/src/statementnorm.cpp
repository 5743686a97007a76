// Gathering, tokenising and expanding the files that a statement file's rows name.
#include "corekit/statementnorm.h"

#include <cstring>
#include <string>

#include "corekit/errors.h"
#include "corekit/filetypes.h"
#include "corekit/pathtokens.h"
#include "corekit/ravbuilder.h"
#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "corekit/vgen.h"
#include "platform/sys/paths.h"
#include "remapcopy.h"

namespace {

// Rows whose text argument names a file.
bool NamesFile(CRActionRow* row) {
  int action = AR_ACTION_UNSET;
  row->ARGetAction(&action);
  switch (action) {
    case AR_REPLACE:
    case AR_PLAY:
    case AR_LOAD:
    case AR_RUN:
    case AR_GOTO:
    case AR_PLAYBACK:
    case AR_USERGOTO:
      return true;
    default:
      return false;
  }
}

// Hands each row with a non-empty text to visit(row, text); visit returns true when it changed
// the text, which is then stored in the row.
template <class Visit>
void ForEachText(CRDecide* table, Visit visit) {
  CRActionRow* row = nullptr;
  for (int more = table->DESelectFirstActionRow(&row); more && row;
       more = table->DESelectNextActionRow(&row)) {
    char text[RU_MAX_PATH + 1] = "";
    if (!row->ARGetTextData(text)) continue;
    if (visit(row, text)) row->ARSetTextData(text);
  }
}

bool HasRows(CRDecide* table) {
  CRActionRow* row = nullptr;
  return table && table->DESelectFirstActionRow(&row) && row;
}

bool Load(CRDecide* table, const char* path) {
  table->DEInitialise();
  return table->DELoadFromFile(path) == 1;
}

bool IsStatementFile(const char* path) { return RUGetFileType(path) == RFT_STATEMENTS; }

// A mesh whose sources all carry tokens already is done, though tokenising it again finds nothing.
int MeshToRelative(const char* path) {
  return RUConvertRAVToRelative(path) || RUIsRAVFileNormalised(path) ? 1 : 0;
}

}  // namespace

int RURelativiseRCV(CRDecide* table) {
  if (!HasRows(table)) return 0;
  int result = 1;
  ForEachText(table, [&](CRActionRow* row, char* text) {
    if (!NamesFile(row) || RUIsVariablised(text)) return false;
    const int type = RUGetFileType(text);
    if (type == RFT_SHAPE && !RUConvertRSFToRelative(text)) result = 0;
    if (type == RFT_RAV && !MeshToRelative(text)) result = 0;
    RUConvertToRelative(text);
    return true;
  });
  return result;
}

int RUConvertRCVToRelative(const char* path) {
  if (!path || !path[0] || RUIsVariablised(path)) return 1;
  RUSetComment(path);
  CRDecide table;
  CRDecide before;  // keeps the rows' paths as they were
  if (!Load(&table, path)) return 0;
  before.DEInitialise();
  before.DECopyFrom(&table);
  int result = RURelativiseRCV(&table);
  if (!table.DEStoreToFile(path)) result = 0;
  if (!result) return 0;
  // Nested statement files, by their old paths. One that names itself, or two that name each
  // other, end here: a file relativised once carries tokens.
  ForEachText(&before, [&](CRActionRow*, char* text) {
    if (RUFileHasEnding(text, ".rvc") && IsStatementFile(text) && RUIsFileReadable(text) &&
        !RUIsRCVFileNormalised(text) && !RUConvertRCVToRelative(text))
      result = 0;
    return false;
  });
  if (!result) RUSetComment(path);
  return result;
}

int RUIsRCVFileNormalised(const char* path) {
  RUSetComment(path);
  CRDecide table;
  if (!path || !Load(&table, path)) return 0;
  bool tokens = false;
  ForEachText(&table, [&](CRActionRow*, char* text) {
    tokens = tokens || RUIsVariablised(text);
    return false;
  });
  return tokens ? 1 : 0;
}

int RUCopyRCVForNormalise(const char* target, CRDecide* table) {
  if (!HasRows(table)) return 0;
  std::string failed;
  ForEachText(table, [&](CRActionRow* row, char* text) {
    if (!NamesFile(row) || !RUIsFileReadable(text)) return false;
    char copied[RU_MAX_PATH + 1] = "";
    const bool statements = IsStatementFile(text);
    char leaf[RU_MAX_PATH + 1];
    // A statement file already in the target is not gathered again, which ends the recursion of
    // files that name each other.
    const bool present =
        RUGetLastPathElement(leaf, text) &&
        platform::sys::KindOf(std::string(target) + leaf) != platform::sys::PathKind::Missing;
    bool ok = RUCopyToTarget(text, target, copied) == 1;
    if (ok && copied[0]) {
      if (statements && !present) ok = RUCopyRCVFileParts(copied) == 1;
      ok = ok && RUCopyRSFFileParts(copied, target) && RUCopyRAVFileParts(copied, target);
    }
    if (!ok && failed.empty()) failed = text;
    if (!copied[0]) return false;
    std::memcpy(text, copied, sizeof copied);
    return true;
  });
  if (failed.empty()) return 1;
  RUSetComment(failed.c_str());
  return 0;
}

int RUCopyRCVFileParts(const char* path) {
  if (!path || !path[0] || RUIsVariablised(path)) return 1;
  RUSetComment(path);
  CRDecide table;
  if (!Load(&table, path)) return 0;
  // A file in the world's folder is named with the world token: it is gathered too.
  ForEachText(&table, [path](CRActionRow* row, char* text) {
    return NamesFile(row) && RUDeRelativiseExistingFileName(path, text) == 1;
  });
  RUForgetTokenFolder(path);
  char folder[RU_MAX_PATH + 1];
  RUGetPathFromFile(folder, path);
  int result = RUCopyRCVForNormalise(folder, &table);
  if (!table.DEStoreToFile(path)) {
    RUSetComment(path);
    result = 0;
  }
  return result;
}

int RUDeRelativiseRCV(const char* folder, CRDecide* table) {
  if (!table) return 0;
  bool changed = false;
  ForEachText(table, [&](CRActionRow*, char* text) {
    if (!RUDeRelativiseFileName(folder, text)) return false;
    changed = true;
    if (RUGetFileType(text) == RFT_SHAPE) RUDeRelativiseRSF(folder, text);
    if (RUGetFileType(text) == RFT_RAV) RUDeRelativiseRAV(folder, text);
    return true;
  });
  return changed ? 1 : 0;
}

int RUDeRelativiseRCV(const char* path, const char* folder) {
  CRDecide table;
  if (!path || !Load(&table, path)) return 0;
  RUSetTokenFolder(path, folder);
  if (!RUDeRelativiseRCV(folder, &table)) return 1;
  // A world's statement file keeps its tokens; only a re-mapped copy is written out expanded.
  if (!corekit::IsReMappedCopy(path)) return 1;
  return table.DEStoreToFile(path);
}

int RUDeRelativiseRCV(const char* path) {
  char folder[RU_MAX_PATH + 1] = "";
  if (path) RUGetPathFromFile(folder, path);
  return RUDeRelativiseRCV(path, folder);
}

int RUReMapDeRelativiseRCV(char* path) { return corekit::ReMapIntoMenuTemp(path, RFT_STATEMENTS); }
