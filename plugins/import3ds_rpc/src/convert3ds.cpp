/*
 * Runs the stages in order (endings, source bytes, parsed model, mesh, stored file) and returns 0
 * at the first that fails, so RPCStoreMesh is reached only with a mesh that Build3DSMesh accepted.
 */
#include "import3ds_rpc/convert3ds.h"

#include <string>
#include <vector>

#include "corekit/filetypes.h"
#include "corekit/ravbuilder.h"
#include "import3ds_rpc/model3ds.h"
#include "rpccommon/meshfile.h"
#include "rpccommon/sourcefile.h"

int Convert3DSToRAV(const char* destination, const char* source, RPCReporter& reporter) {
  if (!destination || !source || !RUFileHasEnding(destination, ".rav") ||
      !RUFileHasEnding(source, ".3ds"))
    return 0;
  std::vector<uint8_t> bytes;
  if (!RPCReadSourceFile(source, bytes)) {
    reporter.ShowMessage("Error", ("Unable to find the file: " + std::string(source) + "!").c_str());
    return 0;
  }
  Model3DS model;
  const Read3DS read = Read3DSModel(bytes.data(), bytes.size(), model, reporter);
  if (read == Read3DS::notPrimary)
    reporter.ShowMessage("Error",
                         ("Unable to load PRIMARY chuck from file: " + std::string(source) + "!").c_str());
  // A broken file returns 0 without a message here, while notPrimary has already shown one.
  if (read != Read3DS::ok) return 0;
  CRAVBuilder mesh;
  mesh.VBInitialise();
  return Build3DSMesh(model, mesh) ? RPCStoreMesh(mesh, destination, false) : 0;
}
