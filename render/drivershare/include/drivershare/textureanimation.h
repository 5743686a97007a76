// Animated textures of a render driver: texture lists (".anb"), sliding (sampled) textures and
// the pictures of stream plug-ins. Loading one registers a CRAnimatedImage with its frames in the
// driver's registry, puts every frame into the texture store as a still texture, and leaves the
// description naming the first frame so that the geometry builders draw it and register their
// meshes with the animation. The registry's tick then calls the driver's tick function per mesh.
//
// Where the drivers differ the store asks the driver through TXAnimationSide.
#pragma once

#include <cstdio>

#include "drivershare/texturestore.h"
#include "picturekit/textureanim.h"

class CRPlugin;
class CRPluginList;

class TXAnimationSide {
 public:
  virtual ~TXAnimationSide() = default;
  // The frame path of a texture-list line as this driver opens it; the list's own path is given
  // for expanding a folder token. The default opens the path as written.
  virtual void TXFramePath(const char* listPath, char* path) {}
  // Runs once a frame's picture is in the store (a list frame, a sampled picture or a stream
  // frame); 0 fails that frame. `wrap` is what the caller of TXLoadAnimatedTexture gave.
  virtual int TXFrameStored(CRCompText* frame, int wrap) { return 1; }
  // The driver's tick function, given to every animated image it registers.
  virtual AIAnimationCallBack TXTickFunction() = 0;
  // The colour depth stream plug-ins are asked to deliver.
  virtual int TXPluginColorDepth() = 0;
  // 1: frames keep the list's source and register under themselves, and taking the first frame
  // copies its whole description (the source kept); 0: frames register under the animated
  // description and taking the first frame sets only its texture name and icon index.
  virtual int TXWholeFrameDescriptions() { return 0; }
};

struct TXAnimationStore {
  TXTextureStore* textures = nullptr;
  CRAnimationControl* registry = nullptr;  // made by the first frame registration
  CRPluginList* plugins = nullptr;         // the stream plug-ins, filled on first use
  TXAnimationSide* side = nullptr;
};

// Loads an animated description (CTIsAnimated) or finds it loaded; afterwards it names the first
// frame. 1 when the animation has a frame.
int TXLoadAnimatedTexture(TXAnimationStore* store, CRCompText* description, int wrap);
// 1 when the description's animation is registered and has a frame; it then names that frame.
int TXTakeFirstFrame(TXAnimationStore* store, CRCompText* description);
// Reads an open texture list whose source the description names: each frame line's picture is
// loaded and registered. 1 when at least one frame was registered.
int TXReadTextureList(TXAnimationStore* store, FILE* file, CRCompText* description, int wrap);
int TXLoadSampledTexture(TXAnimationStore* store, CRCompText* description, int wrap);
int TXLoadStreamTexture(TXAnimationStore* store, CRCompText* description, int wrap);
// Appends the stored texture of `frame` to the animation of `description`, making the registry
// and the animated image when needed.
int TXRegisterFrame(TXAnimationStore* store, CRCompText* description, CRCompText* frame,
                    unsigned ticks);
// Gives the description's animated image a sliding part made from the description.
int TXAttachSampled(TXAnimationStore* store, CRCompText* description);
// The plug-in's current frame on the description's channel, as a new record of the store.
int TXGrabStreamFrame(TXAnimationStore* store, CRCompText* frame, CRPlugin* plugin,
                      CPicturekitList** record);
// Gives the description's animated image its plug-in and channel.
int TXAttachPlugin(TXAnimationStore* store, CRCompText* frame);
// Deletes the registry with every animated image; 1 when there was one.
int TXDeleteAnimations(TXAnimationStore* store);

// The wave of a squirming texture's coordinates: for a base coordinate c and a counter n of the
// period, sin(2 pi n / period) x period (as a float) times the amplitude times c.
enum { TX_SCROLL_WAVE_PERIOD = 722, TX_SQUIRM_PERIOD = 544, TX_SQUIRM_START = 35 };
float TXWave(float c, int n, int period, float amplitude);
// A scrolled coordinate: the base moved by the offset, which a waving scroll scales by the wave.
float TXScrolled(float base, float offset, bool wave, int n, int period, float amplitude);
// One step of both wave counters, each back to 0 when it would pass its period.
void TXAdvanceWaveCounters(int* scrollWave, int* squirm);
