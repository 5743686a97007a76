// A small world for the normaliser's tests, in a folder of the test install's worlds: a room with a
// wall texture and a sound list, an item with a shape (whose front face has a texture of its own)
// and a texture that lies outside both the world's folder and the install.
#pragma once

#include <string>

#include "fakemaster.h"

namespace worldpacker_test {

struct FixtureWorld {
  std::string folder;   // worlds/<name>
  std::string file;     // worlds/<name>/<name>.rwq
  std::string outside;  // the texture outside
};

// Writes the world <name> (its folder made fresh); outsideFolder holds the outside texture.
FixtureWorld MakeWorld(const std::string& name, const testsupport::TempFolder& outsideFolder);

}  // namespace worldpacker_test
