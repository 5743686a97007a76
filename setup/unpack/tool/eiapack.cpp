// eiapack FOLDER ARCHIVE: packs a folder into an installation archive and writes its check file
// (the archive's name ending in "chk" in place of its last three characters).
#include <cstdio>
#include <string>

#include "unpack/archivewriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: eiapack FOLDER ARCHIVE\n");
    return 2;
  }
  std::string why;
  if (!setup::WriteArchive(argv[1], argv[2], &why)) {
    std::fprintf(stderr, "eiapack: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
