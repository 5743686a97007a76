// Shape and model files as both render drivers read them: which kind a file is, a generated shape
// made ready for building its surfaces, a RAV model loaded with its texture paths made absolute,
// and the two scale rules. The drivers build the surfaces and faces themselves.
#pragma once

class CRAVBuilder;
class CRCompText;
class CRVGen;

enum { GX_FILE_OTHER = 0, GX_FILE_SHAPE = 1, GX_FILE_MODEL = 2 };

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
