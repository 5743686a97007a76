// The saver's still preview: the world's picture (the world file's name with ".bmp" in place of
// ".rwq"), shown whole in the saver's window through the host table's frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "envkit/saversettings.h"
#include "worldhost/hosttable.h"

class CRPicturePreview {
 public:
  // Reads the picture of the setup's world ([WOR], else the user's desktop world); true when
  // there is one to show (state 0), false when it cannot be read (state 1).
  bool Load(const SSSetup& setup);
  // Hands the picture to the host as a frame; false without one.
  bool Paint(const RHHostTable& host) const;
  void Clear();

 private:
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xXXRRGGBB, top row first
};

// The picture file of a world; "" when the name is four characters or fewer.
std::string RSSPictureOfWorld(const char* world);
