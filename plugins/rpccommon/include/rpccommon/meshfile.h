// Writing a converted mesh to the name the user gave.
#pragma once

class CRAVBuilder;

// Stores mesh as a RAV file at destination (".rav" appended when the name lacks it); 1 when the
// whole file was written. The old file stays as it was on failure. An empty mesh is written as a
// file without triangles with allowEmpty, and refused without it.
int RPCStoreMesh(CRAVBuilder& mesh, const char* destination, bool allowEmpty);
