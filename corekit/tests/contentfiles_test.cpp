// The files a world names, read by the core library's readers: a device, a pipe or a folder named
// as a statement file, a recording, a shape, a mesh, a texture list, a sound list or a sound reads
// as unreadable at once; none of them holds a reader up. A file that never ends, or one larger than
// any real file of its kind, is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "corekit/contentbounds.h"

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

using namespace std::string_view_literals;

class ContentFiles : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // sounds play on no device
  }
};

struct Reader {
  const char* ending;
  bool (*turnsAway)(const char* path);  // true when the reader reports the file unreadable
  std::uint64_t bound = 0;              // the most of its kind read
  std::string_view readable = {};       // a file of its kind that it reads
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

bool SoundUnplayed(const char* path) {
  CRSound sound;
  sound.SOInitialise();
  sound.SOEnableSound(1);
  sound.SORequestSound(path, 120);
  return sound.SOPlaySound() == 0;
}

// Half a millisecond of 8-bit mono silence.
constexpr std::string_view kWave =
    "RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0"
    "data\x04\0\0\0\x80\x80\x80\x80"sv;

const Reader kReaders[] = {
    {".rvc", StatementsUnread, corekit::kMostStatementFileBytes, "ON select MOVE UP BY 0.05 FOR 21\r\n"},
    {".rkp", RecordingUnplayed, corekit::kMostRecordingBytes, "[CM][1]1[MG][1]1[TX][0][RP][1]2[MX][8]0.250000\r\n"},
    {".rsf", ShapeUnread, corekit::kMostShapeFileBytes,
     "[SED]\n[SEX][8]0.000000\n[SEY][8]0.000000\n[SEZ][8]0.000000\n[DES]\n"
     "[SED]\n[SEX][8]1.000000\n[SEY][8]0.000000\n[SEZ][8]0.000000\n[DES]\n"
     "[SED]\n[SEX][8]0.000000\n[SEY][8]1.000000\n[SEZ][8]0.000000\n[DES]\n"},
    {".rav", MeshUnread, corekit::kMostMeshFileBytes, "[TG]\r\n[VBY][3]1.0\r\n[VCX][1]1\r\n[GT]\r\n"},
    {".anb", TextureListUnread, corekit::kMostListFileBytes, "?TALVORWQDIR?a.bmp|0\r\n"},
    {".lst", SoundListUnread, corekit::kMostListFileBytes, "?TALVORWQDIR?a.wav\r\n"},
    {".wav", SoundUnplayed, corekit::kMostSoundFileBytes, kWave},
    {".txt", [](const char* path) { return RUIsFileReadable(path) == 0; }},
};

}  // namespace

TEST_F(ContentFiles, WhatIsNoRegularFileReadsAsUnreadableAtOnce) {
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(reader.ending);
    for (const systest::NotAFile& name : systest::MakeNotFiles(root, reader.ending))
      systest::ExpectTurnedAwayPromptly(name, [&] { return reader.turnsAway(name.path.c_str()); });
  }
}

// A file whose size says nothing of its end, or one that grows while it is read, is read no
// further than its kind's bound; then refused, not taken in part.
TEST_F(ContentFiles, AFileThatNeverEndsIsRefusedAtTheBound) {
  for (const Reader& reader : kReaders) {
    if (!reader.bound) continue;
    SCOPED_TRACE(reader.ending);
    const systest::NotAFile endless = systest::MakeEndlessFile(root, reader.ending);
    systest::ExpectTurnedAwayPromptly(endless, [&] { return reader.turnsAway(endless.path.c_str()); });
  }
}

// A file of its kind is read; the same file just past its kind's bound (its rest a hole that reads
// as zeros) is refused.
TEST_F(ContentFiles, AFileJustPastItsKindsBoundIsRefused) {
  for (const Reader& reader : kReaders) {
    if (!reader.bound) continue;
    SCOPED_TRACE(reader.ending);
    const std::string path = Write(std::string("kind") + reader.ending, std::string(reader.readable));
    EXPECT_FALSE(reader.turnsAway(path.c_str()));
    std::filesystem::resize_file(path, reader.bound + 1);
    EXPECT_TRUE(reader.turnsAway(path.c_str()));
  }
}

// A mesh of bare triangles, each a few bytes in the file and over a kilobyte once read, is held to
// the count of triangles as well.
TEST_F(ContentFiles, AMeshOfMoreTrianglesThanAnyRealOneIsRefused) {
  std::string bare;
  for (std::size_t i = 0; i <= corekit::kMostMeshTriangles; ++i) bare += "[TG]\n[GT]\n";
  EXPECT_TRUE(MeshUnread(Write("bare.rav", bare).c_str()));
}
