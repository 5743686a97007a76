// Moving textures of a render driver. CRAnimatedImage is one moving texture: a cycle of frames from
// a texture list (each shown for a number of ticks), a sliding texture (CRSampled), or the picture
// of a stream plug-in channel, together with the driver's meshes that show it. Once a tick it
// calls the driver back for each mesh, with flags that say what changed during that tick.
// CRAnimationControl is the driver's registry of them, keyed by the surface description each was
// made for.
//
// Ownership: the registry owns its descriptions and animated textures; an animated texture owns its
// sliding texture, but not its frames and meshes (the driver's) nor its plug-in (the plug-in list's).
#pragma once

#include <vector>

#include "corekit/d3dtypes.h"

class CRCompText;
class CRPlugin;
class CRSampled;
class CPicturekitList;
class CRAnimatedImage;

// Called for each mesh that shows an animated texture; a 0 result stops the round for that tick.
typedef int (*AIAnimationCallBack)(void* mesh, void* animatedTexture, CPicturekitList* frame);

class CRAnimatedImage {
 public:
  CRAnimatedImage() {}
  ~CRAnimatedImage();
  CRAnimatedImage(const CRAnimatedImage&) = delete;
  CRAnimatedImage& operator=(const CRAnimatedImage&) = delete;

  int AIInitialise();
  int AIReset();  // back to the first frame
  int AISetCallBack(AIAnimationCallBack callBack);
  int AIAddImage(CPicturekitList* frame, unsigned ticks);
  int AIGetNominatedTexture(CPicturekitList** frame) const;  // the first frame
  int AIAddMeshReference(void* mesh);
  int AIDeleteMeshReference(void* mesh);
  int AIAddSampledAnimation(CRSampled* sampled);  // takes it over; 0 when one is attached
  int AIAddPluginAnimation(CRPlugin* plugin, int channel);
  int AIIsDeltaST() const;
  int AIIsPluginAnimation() const;
  int AIGetDeltaST(float* ds, float* dt, int* squirm) const;
  int AIGetTiling(int* across, int* down) const;
  int AISetDeltaSTAbsolute(int flag);
  int AIGetDeltaSTAbsolute(int* flag) const;
  int AIGetDeltaSTSquirm(float* s, float* t) const;
  int AIGetPluginImage(D3DRMIMAGE* image) const;

  int AISetANBFileType(int flag);  // returns 0
  int AIIsANBFileType() const;
  int AISetANBFileTypeClick(int flag);
  int AIIsANBFileTypeClick() const;
  int AISetDeltaSTClick(int flag);
  int AIIsDeltaSTClick() const;
  int AISetPluginClick(int flag);  // also clears the frame-converted flag
  int AIIsPluginClick() const;
  int AISetPluginFrameConverted(int flag);
  int AIIsPluginFrameConverted() const;

  int AIClick();  // one tick

 private:
  struct Frame {
    CPicturekitList* texture;
    unsigned ticks;
  };
  void TellMeshes();

  int anbFileType = 0;
  std::vector<void*> meshes;
  std::vector<Frame> frames;
  CRSampled* sampled = nullptr;
  CRPlugin* plugin = nullptr;
  int channel = -1;
  int pluginClick = 0;
  int pluginFrameConverted = 0;
  AIAnimationCallBack callBack = nullptr;
  int tick = 0;
  int currentFrame = 0;
  int frameChange = 0;
  int slide = 0;
};

class CRAnimationControl {
 public:
  CRAnimationControl() {}
  ~CRAnimationControl();
  CRAnimationControl(const CRAnimationControl&) = delete;
  CRAnimationControl& operator=(const CRAnimationControl&) = delete;

  int ACInitialise();
  // Registers the pair and takes both over; 0 (nothing taken) when memory runs out.
  int ACAddAnimatedImage(CRCompText* description, CRAnimatedImage* image);
  // The animated texture registered for a description of the same source, drawn alike.
  int ACFindAnimatedImage(CRCompText* description, CRAnimatedImage** image);
  int ACClick();
  int ACReset();

 private:
  struct Entry {
    CRCompText* description;
    CRAnimatedImage* image;
  };
  std::vector<Entry> entries;
};
