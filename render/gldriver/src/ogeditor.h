// The object editor of ordinal 38: one RAV mesh opened from a file, drawn at the scene's origin
// turned by three view angles, triangles picked into a selection and the mesh's polygon edits
// applied to it, stored back as a RAV file.
#pragma once

#include <memory>
#include <vector>

#include "corekit/genlist.h"
#include "corekit/ravbuilder.h"
#include "ogscene.h"
#include "viewkit/drivercontract.h"

enum { OG_VIEW_TEXTURED = 0, OG_VIEW_COLOURED = 1, OG_VIEW_IN_SCENE = 2 };

// Display arrays: three vertices and (textured) one face group per triangle, in triangle order.
struct OGEditorArrays {
  std::vector<OGVertex> vertices;
  std::vector<OGFace> faces;
  std::vector<OGFaceGroup> groups;  // textured arrays only
  void Clear() {
    vertices.clear();
    faces.clear();
    groups.clear();
  }
};

struct OGObjectEditor {
  CRAVBuilder model;
  std::unique_ptr<CRGenList> selection;  // the selected faces of the model, or none
  OGEditorArrays object, selected;
  int shown = 0;
  int viewMode = OG_VIEW_COLOURED;
  int copyMesh = -1, copyFrame = -1;  // the model placed in the scene
};

// The open object; null when none.
OGObjectEditor* OGEditedObject();

// Ordinal 38.
int OGGenericRequest(tagRGenericRequest* request);
// Ordinal 2, and a load over an open object: the copy leaves the scene, the object goes.
void OGCloseEditedObject();
// Ordinal 5: the scene goes, and with it the object's copy.
void OGForgetEditedObjectCopy();
// The render pass, under the camera: the open and shown object in its view mode.
void OGDrawEditedObject();

// ---- Display arrays, picking and placing (ogeditorview.cpp) ------------------------------------

// The coloured arrays of the faces (in list order) in one colour (0x00BBGGRR); 0 for no faces.
int OGBuildColouredArrays(const std::vector<CRAVBaseTriangle*>& faces, uint32_t colour,
                          OGEditorArrays* arrays);
// The textured arrays of the model: texture coordinates, colours and each face's texture.
int OGBuildTexturedArrays(CRAVBuilder* model, OGEditorArrays* arrays);
// The index of the object's triangle under a window point; 0 when none is there. narrowed: the
// selection pass draws only the triangles that can reach the point (the same pick, sooner).
int OGPickEditedTriangle(OGObjectEditor* editor, int x, int y, int* index, bool narrowed = true);
// Places the model in the scene as a mesh turned by the view angles; the result of filling it.
int OGPlaceEditedObject(OGObjectEditor* editor);
