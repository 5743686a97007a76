// worldshot WORLD.rwq OUT.png [--width W --height H] [--room N] [--map]
// Renders a world headless through the engine and writes the picture as a PNG. It presets the
// OpenGL driver and the render size, and its headless host reports a screen that large. A world
// that cannot load ends it with the catalogue's message and exit code 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corekit/talvoinfo.h"
#include "platform/sys/commandline.h"
#include "platform/sys/paths.h"
#include "pngwrite.h"
#include "worldhost/display.h"
#include "worldhost/headlesshost.h"
#include "worldhost/hostobjects.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "worldhost/viewpoint.h"
#include "worldhost/worldfiles.h"

namespace {

struct Options {
  std::string world, out;
  int width = 800, height = 600, room = -1;
  bool map = false;
};

int Usage() { return platform::sys::SayUsage("worldshot WORLD.rwq OUT.png [--width W --height H] [--room N] [--map]"); }

bool Number(const char* text, int* out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < 1 || value > 16384) return false;
  *out = static_cast<int>(value);
  return true;
}

bool Parse(int argc, char** argv, Options* o) {
  int plain = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--width" && hasValue) {
      if (!Number(argv[++i], &o->width)) return false;
    } else if (arg == "--height" && hasValue) {
      if (!Number(argv[++i], &o->height)) return false;
    } else if (arg == "--room" && hasValue) {
      if (!Number(argv[++i], &o->room)) return false;
    } else if (arg == "--map") {
      o->map = true;
    } else if (platform::sys::IsOption(arg) || plain == 2) {
      return false;
    } else {
      (plain++ == 0 ? o->world : o->out) = arg;
    }
  }
  return plain == 2;
}

// The catalogue's pending message as the user would read it.
std::string Pending(CTalvoInfo& info) {
  std::string text;
  info.RIGetInfoText(text);
  unsigned int id = 0;
  info.RIGetInfoMessage(&id);
  char comment[RU_MAX_PATH + 1] = "";
  info.RIGetComment(comment);
  std::string out = "message " + std::to_string(id);
  if (!text.empty()) out += ": " + text;
  if (comment[0]) out += std::string(" (") + comment + ")";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) return Usage();

  CRHeadlessHost host(o.width, o.height);
  host.SetScreenMode(o.width, o.height, 32);
  host.Install();
  CTalvoInfo info;
  RAPAttachInfoObject(&info);
  RAPInfoLoad();
  CRDisplay display;
  display.RDInitialise();
  display.RDSetActiveWin(host.View());
  // The world's folder is where its shapes and pictures are looked for: a relative name stands
  // for the file in the working folder.
  if (!display.RDSetRWQFile(platform::sys::AbsolutePath(o.world).c_str())) {
    std::fprintf(stderr, "worldshot: the world's name is too long\n");
    return 1;
  }
  RAPAttachDisplayObject(&display);
  RAPSetGLibrary("OpenGL", 99);
  RAPSetResolution(-1, -1, o.width, o.height);

  int code = 0;
  if (RAPInit() != 1) {
    std::fprintf(stderr, "worldshot: the engine cannot start: %s\n", Pending(info).c_str());
    code = 1;
  } else if (RAPLoadWorld() != 1) {
    std::fprintf(stderr, "worldshot: %s cannot be loaded: %s\n", o.world.c_str(), Pending(info).c_str());
    code = 1;
  } else if (o.room != -1 && RAPViewRoom(o.room) != 1) {
    std::fprintf(stderr, "worldshot: the world has no room %d\n", o.room);
    code = 1;
  } else if (o.map && RAPSetMapView(1) != 1) {
    std::fprintf(stderr, "worldshot: the map view cannot be shown\n");
    code = 1;
  } else if (RAPRenderFrame() != 1 || host.FrameCount() == 0) {
    std::fprintf(stderr, "worldshot: the world cannot be rendered: %s\n", Pending(info).c_str());
    code = 1;
  } else {
    const CRHeadlessHost::Frame& frame = host.LastFrame();
    if (!WSWritePng(o.out, frame.width, frame.height, frame.pixels)) {
      std::fprintf(stderr, "worldshot: cannot write %s\n", o.out.c_str());
      code = 1;
    }
  }
  RAPTerminate();
  RAPDetachDisplayObject();
  RAPDetachInfoObject();
  return code;
}
