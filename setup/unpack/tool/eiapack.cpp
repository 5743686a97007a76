// eiapack FOLDER ARCHIVE: packs a folder into an installation archive and writes its check file
// (the archive's name ending in "chk" in place of its last three characters).
#include <cstdio>
#include <string>

#include "platform/sys/commandline.h"
#include "unpack/archivewriter.h"

int main(int argc, char** argv) {
  if (!platform::sys::TakesPlainArguments({argv + 1, argv + argc}, 2, 2))
    return platform::sys::SayUsage("eiapack FOLDER ARCHIVE");
  std::string why;
  if (!setup::WriteArchive(argv[1], argv[2], &why)) {
    std::fprintf(stderr, "eiapack: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
