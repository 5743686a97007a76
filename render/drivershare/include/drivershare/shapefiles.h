// Shape and model files as both render drivers read them: one call reads either kind (a generated
// shape made ready for building its surfaces, or a RAV model loaded with its texture paths made
// absolute); the steps it takes and the two scale rules stand beside it. The drivers build the
// surfaces and faces themselves.
#pragma once

#include <memory>

#include "corekit/ravbuilder.h"
#include "corekit/vgen.h"

class CRCompText;

enum { GX_FILE_OTHER = 0, GX_FILE_SHAPE = 1, GX_FILE_MODEL = 2 };

// A shape or model file, read. Exactly one of shape and model is set.
struct GXShapeFile {
  int kind = GX_FILE_OTHER;
  std::unique_ptr<CRVGen> shape;       // restored, tessellated and generated
  float shapeFactor = 0.0f;            // the shape's scale factor f; 0 without a seed box
  std::unique_ptr<CRAVBuilder> model;  // loaded, with the parameterised texture
};

// Reads a generated shape (".rsf") or a RAV model (".rav") by the file's ending. A shape's factor
// gives its seed box the size `scale`; the parameterised texture (may be null) goes to a model.
// 0 for another ending or a file that cannot be read, parsed or generated.
int GXReadShapeFile(const char* file, float scale, const CRCompText* parameterised,
                    GXShapeFile* out);

// ".rsf" a generated shape, ".rav" a RAV model (case ignored); anything else neither.
int GXShapeFileKind(const char* file);

// Initialises the shape, gives it normal direction 1 and reads it with its texture paths made
// absolute.
int GXRestoreShape(CRVGen* shape, const char* file);
// Tessellates the seed outline and generates the planes.
int GXGenerateShape(CRVGen* shape);
// The factor that gives the larger of the seed box's x and y extents the size `scale`. 0 when
// the shape has no seed box or the box has neither width nor height.
int GXShapeScale(CRVGen* shape, float scale, float* factor);

// Initialises the builder, gives it the parameterised texture (may be null), loads the file and
// makes its texture paths absolute against the model's folder.
int GXLoadModel(CRAVBuilder* model, const char* file, const CRCompText* parameterised);
// The factor that gives the model's largest extent the size `scale`: 1 for scale 0 (the model
// keeps its size), `fallback` when the model has no sizing box or no extent.
float GXModelScale(CRAVBuilder* model, float scale, float fallback);
