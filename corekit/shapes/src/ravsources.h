// Rewriting the surface sources of a RAV file, shared by the whole-file operations.
#pragma once

namespace corekit {

// Loads the RAV file, hands every face's surface source (a buffer of RU_MAX_PATH + 1) to step,
// stores back the sources for which step returns 1, and rewrites the file when any was stored:
// the result of the write, or 0 when nothing was stored or the file cannot be loaded. With write
// false the file is left as it is and the result is 1 when a source would have been stored. An
// empty name, a name that is not a RAV file and one that begins with a path token give 1 untouched.
int RewriteRAVSources(const char* fileName, int (*step)(char* source, void* context),
                      void* context, bool write = true);

}  // namespace corekit
