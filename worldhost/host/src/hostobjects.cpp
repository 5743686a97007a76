/*
 * Puts the host's catalogue, display, sound and splash objects into the engine's state as bare
 * pointers; the host keeps owning them and must detach each before destroying it.
 */
#include "worldhost/hostobjects.h"

#include "engine.h"

int RAPAttachInfoObject(CTalvoInfo* info) {
  WHState().info = info;
  return 1;
}
int RAPDetachInfoObject() { return RAPAttachInfoObject(nullptr); }

int RAPAttachDisplayObject(CRDisplay* display) {
  WHState().display = display;
  return 1;
}
int RAPDetachDisplayObject() { return RAPAttachDisplayObject(nullptr); }

int RAPAttachSoundObject(CRSound* sound) {
  WHState().sound = sound;
  return 1;
}
int RAPDetachSoundObject() { return RAPAttachSoundObject(nullptr); }

int RAPAttachSplashObject(CRSplash* splash) {
  WHState().splash = splash;
  return 1;
}
int RAPDetachSplashObject() { return RAPAttachSplashObject(nullptr); }
