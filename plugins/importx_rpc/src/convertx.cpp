#include "importx_rpc/convertx.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "corekit/filetypes.h"
#include "corekit/ravbuilder.h"
#include "importx_rpc/xmodel.h"
#include "rpccommon/meshfile.h"
#include "rpccommon/sourcefile.h"
#include "texturefile.h"

namespace {

constexpr int kStepsPerRound = 900;  // the bar fills once every 900 triangles

}  // namespace

int ConvertXToRAV(const char* destination, const char* source, RPCReporter& reporter) {
  if (!destination || !source || !RUFileHasEnding(source, ".x") || !RUFileHasEnding(destination, ".rav"))
    return 0;
  const std::unique_ptr<RPCProgress> window = reporter.OpenProgress(kXProgressCaption);
  const RPCCurrentProgress current(window.get());
  if (!RPCProgressText(window.get(), "Setting up environment...")) return 0;
  CRAVBuilder mesh;
  mesh.VBInitialise();
  mesh.VBSetProgressAccess(RPCCurrentProgress::Step);
  if (!RPCProgressText(window.get(), "Reading from .x file...")) return 0;
  std::vector<uint8_t> bytes;
  XModel model;
  if (!RPCReadSourceFile(source, bytes) || !ReadXModel(bytes.data(), bytes.size(), model)) return 0;

  std::string texture;  // the saved BMP, removed again when the conversion fails
  int counter = 0;
  XBuildSteps steps;
  steps.saveTexture = [&](int t, std::string& saved) {
    if (!SaveTextureBeside(source, model.textures[static_cast<size_t>(t)], saved)) return false;
    texture = saved;
    return true;
  };
  steps.step = [&] {
    const int go = RPCProgressStep(window.get(), counter, kStepsPerRound);
    counter = counter + 1 > kStepsPerRound ? 0 : counter + 1;
    return go;
  };
  int result = BuildXMesh(model, mesh, steps) && RPCProgressText(window.get(), "Saving to RAV file...");
  result = result && RPCStoreMesh(mesh, destination, false);
  if (!result && !texture.empty()) ::unlink(texture.c_str());
  return result;
}
