// The install list's reader on any bytes: load, walk, merge and save must stay in bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "installlist/installlist.h"
#include "scratchfolder.h"

// Writes the input bytes to a scratch file named RINSLIST.RDR and loads it as an install list.
// When that succeeds, it walks the entries, merges them into a second list based on the scratch
// folder and renames a package there. Runs of one process reuse the same file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = systest::ProcessScratchFolder("installlist_fuzz").string();
  const std::string path = folder + "/RINSLIST.RDR";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CRInstallList list, merged;
  if (list.ILLoad(path)) {
    std::string value, tag, owner;
    int deleted = 0;
    for (int more = list.ILFirstEntry(&value, &tag, &owner, &deleted); more;
         more = list.ILNextEntry(&value, &tag, &owner, &deleted)) {
    }
    merged.ILSetBaseFolder(folder);
    merged.ILMergeFrom(list);
    merged.ILRenamePackage("NEW", "FREEWARE");
  }
  return 0;
}
