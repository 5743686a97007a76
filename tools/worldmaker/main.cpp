// worldmaker OUTPUT: writes the default world into OUTPUT/worlds/TALVO480 and the media it needs
// (the fail-safe texture, the polygon toolkit's ground grid, the user's and the Sidekin's figures, the
// surfaces, door and sounds a new room starts with) into OUTPUT/media; the screen saver's settings for the world beside it, and its journey through the
// world as the saver's standard journey file OUTPUT/worlds/InputRecording1.rkp.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "journey.h"
#include "pictures.h"
#include "platform/sys/commandline.h"
#include "records.h"
#include "shapes.h"
#include "sounds.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::sys::TakesPlainArguments(args, 1, 1)) return platform::sys::SayUsage("worldmaker OUTPUT-FOLDER");
  const std::filesystem::path root = args.front();
  const std::string world = (root / "worlds" / "TALVO480").string();
  const std::string media = (root / "media").string();
  std::error_code error;
  std::filesystem::create_directories(world, error);
  std::filesystem::create_directories(media, error);
  if (error) {
    std::fprintf(stderr, "worldmaker: cannot make %s: %s\n", world.c_str(), error.message().c_str());
    return 1;
  }
  if (!WMWritePictures(world, media) || !WMWriteSounds(world, media) || !WMWriteShapes(world, media) ||
      !WMWriteWorld(world + "/desktop480.rwq") || !WMWriteSaverSettings(world + "/desktop480.rss") ||
      !WMWriteJourney((root / "worlds" / "InputRecording1.rkp").string())) {
    std::fprintf(stderr, "worldmaker: cannot write the default world into %s\n", root.string().c_str());
    return 1;
  }
  return 0;
}
