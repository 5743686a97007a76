// A shared object that must never be loaded: a world names it as a stream plug-in from its own
// folder. Loading it would run this constructor, which leaves a marker file where
// TALVO_PLANTED_MARKER names one.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void LeaveMarker() {
  const char* marker = std::getenv("TALVO_PLANTED_MARKER");
  if (!marker || !*marker) return;
  if (FILE* file = std::fopen(marker, "w")) {
    std::fputs("loaded", file);
    std::fclose(file);
  }
}

}  // namespace
