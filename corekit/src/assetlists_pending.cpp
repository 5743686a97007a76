// Stand-ins for the texture-list and copying operations (see assetlists_pending.h). Each answers
// 1, as the full operation does, for a path it leaves alone (not its kind of file, or one that
// carries a token), and 0 for a path it would have to work on, so that a caller reports the file
// as not handled instead of going on as if it had been copied or rewritten.
#include "assetlists_pending.h"

#include "corekit/filetypes.h"
#include "corekit/pathtokens.h"

namespace {

bool Untouched(const char* path, int kind) {
  return !path || !path[0] || RUIsVariablised(path) || RUGetFileType(path) != kind;
}

}  // namespace

int RUDeRelativiseANB(const char* listPath, const char*, const char*) {
  return Untouched(listPath, RFT_TEXTURELIST) ? 1 : 0;
}

int RUConvertANBToRelative(const char* listPath) {
  return Untouched(listPath, RFT_TEXTURELIST) ? 1 : 0;
}

int RUCopyANBFileParts(const char* listPath, const char*) {
  return Untouched(listPath, RFT_TEXTURELIST) ? 1 : 0;
}

int RUCopyToTarget(const char* path, const char* targetFolder, char*) {
  if (!path || !path[0] || !targetFolder || !targetFolder[0] || RUIsVariablised(path)) return 1;
  const int kind = RUGetFileType(path);
  return kind == RFT_PROGRAM || kind == RFT_DLL || kind == RFT_CONTROLPANEL ? 1 : 0;
}

int RUCopyRSIDependents(char* pluginPath, const char*, int) {
  return Untouched(pluginPath, RFT_STREAM) ? 1 : 0;
}
