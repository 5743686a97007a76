#include "rpccommon/meshfile.h"

#include <cstring>
#include <string>

#include "corekit/filetypes.h"
#include "corekit/ravbuilder.h"
#include "platform/sys/replacefile.h"

int RPCStoreMesh(CRAVBuilder& mesh, const char* destination, bool allowEmpty) {
  if (!destination || std::strlen(destination) > RU_MAX_PATH) return 0;
  char name[RU_MAX_PATH + 1];
  std::strcpy(name, destination);
  int32_t triangles = 0;
  mesh.VBGetNumTriangles(&triangles);
  if (triangles > 0 || !allowEmpty) return mesh.VBStore2RAVFile(name);
  // The builder declines to store an empty mesh; the file it would have written is empty.
  std::string path = name;
  if (path.empty()) return 0;
  if (!RUFileHasEnding(name, ".rav")) path += ".rav";
  if (path.size() > RU_MAX_PATH) return 0;
  platform::sys::ReplaceFile out;
  return out.Open(path, false) && out.Commit() ? 1 : 0;
}
