/*
 * Reads a shape or model file into a fresh object chosen by the file's ending. GXReadShapeFile
 * runs the steps for that kind in order, and a failed one leaves the switch for the final reset,
 * which frees the half-read object. A shape's scale factor is worked out during the read, while
 * GXModelScale is left to the caller.
 */
#include "drivershare/shapefiles.h"

#include <algorithm>

#include "corekit/filetypes.h"

int GXShapeFileKind(const char* file) {
  if (!file) return GX_FILE_OTHER;
  if (RUFileHasEnding(file, ".rsf")) return GX_FILE_SHAPE;
  if (RUFileHasEnding(file, ".rav")) return GX_FILE_MODEL;
  return GX_FILE_OTHER;
}

int GXRestoreShape(CRVGen* shape, const char* file) {
  if (!shape || !file) return 0;
  return shape->RVInitialise() && shape->RVSetNormalDirection(1) &&
         shape->RVRestoreDeRelativise(file);
}

int GXGenerateShape(CRVGen* shape) {
  return shape && shape->RVTesselateSeedPlane() && shape->RVGenerate();
}

int GXShapeScale(CRVGen* shape, float scale, float* factor) {
  D3DRMBOX* box = nullptr;
  if (!shape || !factor || !shape->RVGetSeedFaceBox(&box) || !box) return 0;
  const float extent = std::max(box->max.x - box->min.x, box->max.y - box->min.y);
  // Written as a negation so that a NaN extent is refused too; the factor is then left untouched.
  if (!(extent > 0.0f)) return 0;
  *factor = scale / extent;
  return 1;
}

int GXLoadModel(CRAVBuilder* model, const char* file, const CRCompText* parameterised) {
  if (!model || !file || !model->VBInitialise()) return 0;
  if (parameterised) model->VBSetParameterisedTexture(parameterised);
  if (!model->VBLoadFrom3DFile(file)) return 0;
  model->VBDeRelativize();
  return 1;
}

float GXModelScale(CRAVBuilder* model, float scale, float fallback) {
  // Tested before the model and its box, so scale 0 gives 1 even where the fallback would
  // otherwise apply.
  if (scale == 0.0f) return 1.0f;
  D3DRMBOX* box = nullptr;
  if (!model || !model->VBUpdateSizingBox() || !model->VBGetSizingBox(&box) || !box)
    return fallback;
  // A box of 2 x 4 x 1 with scale 8 gives 8 / 4 = 2.
  const float extent = std::max({box->max.x - box->min.x, box->max.y - box->min.y,
                                 box->max.z - box->min.z});
  return extent > 0.0f ? scale / extent : fallback;
}

int GXReadShapeFile(const char* file, float scale, const CRCompText* parameterised,
                    GXShapeFile* out) {
  if (!out) return 0;
  *out = GXShapeFile();
  switch (GXShapeFileKind(file)) {
    case GX_FILE_SHAPE:
      out->shape = std::make_unique<CRVGen>();
      if (!GXRestoreShape(out->shape.get(), file) || !GXGenerateShape(out->shape.get())) break;
      // The result is ignored on purpose: a shape without a usable seed box still counts as read,
      // its factor staying at the 0 set by the reset above.
      GXShapeScale(out->shape.get(), scale, &out->shapeFactor);
      out->kind = GX_FILE_SHAPE;
      return 1;
    case GX_FILE_MODEL:
      out->model = std::make_unique<CRAVBuilder>();
      if (!GXLoadModel(out->model.get(), file, parameterised)) break;
      out->kind = GX_FILE_MODEL;
      return 1;
    default:
      break;
  }
  *out = GXShapeFile();
  return 0;
}
