// Feeds arbitrary bytes to the icon readers: as an icon file, as a 32- or 64-bit program (every
// icon group, falling back to the 16-bit reader) and as a 16-bit program, each made into a texture
// under both drivers' settings and into picker icons.
#include <cstdlib>

#include "bmpsource.h"
#include "iconread.h"
#include "picturekit/icon.h"

namespace {

class Loader : public CRmIcon {
 public:
  using CRmIcon::Icon16From;
  using CRmIcon::IconOfGroup;
  using CRmIcon::Load16From;
  using CRmIcon::LoadExeFrom;
  using CRmIcon::LoadIcoFrom;
};

void Take(int ok, D3DRMIMAGE& image) {
  if (!ok) return;
  std::free(image.buffer1);
  std::free(image.palette);
}

void Load(const picturekit::ByteSource& source, bool rgb) {
  Loader loader;
  loader.RIInitialise(nullptr, nullptr, 32, 64);
  loader.MGSetRGBConversion(rgb);
  loader.MGSetBGRSwapping(1);
  loader.MGSetForceResolution(1);
  D3DRMIMAGE image{};
  Take(loader.LoadIcoFrom(source, &image), image);
  Take(loader.LoadExeFrom(source, &image, "0"), image);
  Take(loader.LoadExeFrom(source, &image, "-1"), image);
  Take(loader.Load16From(source, &image, "1"), image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  picturekit::MemorySource source(data, size);
  Load(source, false);
  Load(source, true);

  // Every image of an icon file, as the pickers decode them.
  picturekit::ReadIcoImages(source, [](int, picturekit::IconEntry& e) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    picturekit::DecodeIconRgba(e, &w, &h, &rgba);
  });
  Loader pickers;
  pickers.RIInitialise(nullptr, nullptr, 8, 64);
  if (auto module = picturekit::PeResources::Open(source))
    for (size_t g = 0; g < module->Groups().size() && g < 8; ++g)
      PKDestroyIcon(pickers.IconOfGroup(*module, static_cast<int>(g)));
  PKDestroyIcon(pickers.Icon16From(source, 0));
  return 0;
}
