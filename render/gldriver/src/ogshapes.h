// Shape and model files in mesh builders, and the model path's entry for a RAV mesh.
#pragma once

class CRAVBuilder;
class CRCompText;
class CRLight;

// A generated shape (".rsf") or a RAV model (".rav") into the mesh builder; see ogshapes.cpp.
int OGAddFileToMesh(int meshBuilder, char* file, float scale, CRLight* light, CRCompText* texture);
// The model path for a RAV mesh: its triangles, one to one, become the node's turned triangles.
// Their texture descriptions are checked in place (one that cannot be loaded is cleared).
int OGAddBuilderToNode(int meshBuilder, CRAVBuilder* model, CRLight* light, float scale);
