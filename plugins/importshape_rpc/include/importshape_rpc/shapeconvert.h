// The shape-file converter: an extruded shape (".rsf") into a plain triangle mesh, mirrored in x,
// stored as a RAV file. Each of the shape's three surfaces (wrap, front, back) that has a texture
// path gives triangles; the others give none. Nothing is written unless every surface was built.
#pragma once

#include "rpccommon/reporter.h"

// 1 when the mesh was built and written to destination (any ending; ".rav" is appended when the
// name lacks it). The source must end in ".rsf". Shows no window.
int ConvertShapeToRAV(const char* destination, const char* source, RPCReporter& reporter);
