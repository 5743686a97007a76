// libFuzzer entry for the file-type list reader: the input is read as a ".rft" file and every
// type is looked up by its ending and matched against a name. The list is not initialised, which
// would read the settings store for the path tokens; a fresh list needs nothing more to load.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "envkit/filetype.h"
#include "envkit/filetypelist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("types", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size == 0 || write(fd, data, size) == static_cast<ssize_t>(size)) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    CRFileTypeList list;
    if (list.FLLoadFileTypeList(path.c_str())) {
      CRFileType* type = nullptr;
      for (int more = list.FLGetFirstFileType(&type); more; more = list.FLGetNextFileType(&type)) {
        char ending[FT_TEXT];
        CRFileType* found = nullptr;
        if (type->FTGetFileEnding(ending)) list.FLFindFileEnding(ending, &found);
      }
      CRFileType* found = nullptr;
      list.FLFindFileMatch("C:\\docs\\notes.txt", &found);
    }
  }
  close(fd);
  return 0;
}
