/* Writes the file named by $CANARY_FILE when loaded: proof that something loaded it. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void Sing(void) {
  const char* path = getenv("CANARY_FILE");
  FILE* f = path ? fopen(path, "w") : NULL;
  if (f) fclose(f);
}
