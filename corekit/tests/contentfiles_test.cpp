// The files a world names, read by the core library's readers: a device, a pipe or a folder named
// as a statement file, a recording, a shape, a mesh, a texture list or a sound list reads as
// unreadable at once; none of them holds a reader up.
#include <gtest/gtest.h>

#include <string>

#include "corekit/ravbuilder.h"
#include "corekit/recordedinput.h"
#include "corekit/sound.h"
#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "corekit/vgen.h"
#include "notafile.h"
#include "scratch.h"

namespace {

class ContentFiles : public ScratchTest {};

struct Reader {
  const char* ending;
  bool (*turnsAway)(const char* path);  // true when the reader reports the file unreadable
};

bool StatementsUnread(const char* path) {
  CRDecide table;
  table.DEInitialise();
  return table.DELoadFromFile(path) == 0;
}

bool RecordingUnplayed(const char* path) {
  CRInputRecord recording;
  recording.IRInitialise();
  recording.IRSetFileName(path, 1);
  int command = 0, flags = 0;
  float magnitude = 0;
  char text[RU_MAX_PATH + 1] = "";
  return recording.IRIsAtEnd() == 1 && recording.IRGetCommand(&command, &flags, &magnitude, text) == 0;
}

bool ShapeUnread(const char* path) {
  CRVGen shape;
  shape.RVInitialise();
  std::string text;
  return shape.RVRestore(path) == 0 && CRVGen::RVReadText(path, &text) == 0;
}

bool MeshUnread(const char* path) {
  CRAVBuilder mesh;
  mesh.VBInitialise();
  return mesh.VBLoadFrom3DFile(path) == 0;
}

bool TextureListUnread(const char* path) { return RUIsANBFileNormalised(path) == 0; }

bool SoundListUnread(const char* path) {
  CRSound sound;
  sound.SOInitialise();
  return sound.SOLoadBackgroundList(path, 1) == 0;
}

}  // namespace

TEST_F(ContentFiles, WhatIsNoRegularFileReadsAsUnreadableAtOnce) {
  const Reader readers[] = {
      {".rvc", StatementsUnread}, {".rkp", RecordingUnplayed}, {".rsf", ShapeUnread},
      {".rav", MeshUnread},       {".anb", TextureListUnread}, {".lst", SoundListUnread},
      {".txt", [](const char* path) { return RUIsFileReadable(path) == 0; }},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.ending);
    for (const systest::NotAFile& name : systest::MakeNotFiles(root, reader.ending))
      systest::ExpectTurnedAwayPromptly(name, [&] { return reader.turnsAway(name.path.c_str()); });
  }
}
