// The host's own objects that the engine reports to and draws on. The host makes them, attaches
// them before it starts the engine and detaches them only after the engine has ended; the engine
// keeps the pointers and never deletes the objects. Every call answers 1.
#pragma once

class CTalvoInfo;
class CRDisplay;
class CRSound;
class CRSplash;

int RAPAttachInfoObject(CTalvoInfo* info);  // the information catalogue that reports go to
int RAPDetachInfoObject();
int RAPAttachDisplayObject(CRDisplay* display);
int RAPDetachDisplayObject();
int RAPAttachSoundObject(CRSound* sound);
int RAPDetachSoundObject();
int RAPAttachSplashObject(CRSplash* splash);  // load progress
int RAPDetachSplashObject();
