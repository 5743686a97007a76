/*
 * Carries a mesh from one RAV file to another in a fixed order: check the names, load, set the
 * limits, optimise, store. A step that reports 0, which is also how a cancel arrives, ends the run
 * before RPCStoreMesh is reached.
 */
#include "meshtrim_rpc/reduction.h"

#include <memory>

#include "corekit/filetypes.h"
#include "corekit/ravbuilder.h"
#include "rpccommon/meshfile.h"

int ReduceRAV(const char* destination, const char* source, RPCReporter& reporter) {
  if (!destination || !source || !RUFileHasEnding(destination, ".rav") || !RUFileHasEnding(source, ".rav"))
    return 0;
  const std::unique_ptr<RPCProgress> window = reporter.OpenProgress(kReductionCaption);
  // Declared after window, so it is destroyed first and does not outlive the pointer it was given.
  const RPCCurrentProgress current(window.get());
  if (!RPCProgressText(window.get(), "Reading from file...")) return 0;
  CRAVBuilder mesh;
  mesh.VBInitialise();
  mesh.VBSetProgressAccess(RPCCurrentProgress::Step);
  if (!mesh.VBLoadFrom3DFile(source)) return 0;
  // The core library takes the angle in degrees.
  mesh.VBSetOptimisedAngleMax(kReductionAngleDegrees);
  mesh.VBSetOptimisedLookaheadMax(kReductionLookahead);
  mesh.VBSetMaxRecursion(kReductionPasses);
  mesh.VBSetOptimisedReductionRatio(kReductionRatio);
  if (!RPCProgressText(window.get(), kRPCConvertingText) || !mesh.VBRunOptimise()) return 0;
  if (!RPCProgressText(window.get(), "Saving to file...")) return 0;
  return RPCStoreMesh(mesh, destination, false);
}
