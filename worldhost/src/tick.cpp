// The tick's control tasks: what a statement asked to happen once the tick is over.
#include "worldhost/tick.h"

#include "engine.h"
#include "texts.h"

int RAPSetControlTask(int code, const char* path) {
  WHState().controlTask = code;
  WHCopyText(WHState().controlPath, path);
  return 1;
}
