// A render driver planted where no driver may come from: loading it leaves a marker file.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void LeaveMarker() {
  const char* marker = std::getenv("PLANTED_DRIVER_MARKER");
  if (FILE* file = marker ? std::fopen(marker, "w") : nullptr) std::fclose(file);
}
