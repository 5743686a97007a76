/*
 * Steps animated textures by ticks and tells the meshes that wear them what to show. ACClick
 * passes each tick to AIClick on every registered image, which first advances its sampled and
 * plugin animations and then its list of timed frames. Changes reach the meshes through the
 * callback, and the click flags describe the current tick only while AIClick runs, since it clears
 * them before returning. Meshes are told nothing unless the image has at least one frame and a
 * callback.
 */
#include "picturekit/textureanim.h"

#include <algorithm>
#include <new>

#include "corekit/comptext.h"
#include "corekit/streamplugin.h"
#include "picturekit/sampledanim.h"

namespace {

// Appends, growing the table by step entries when it is full; false (table unchanged) when memory
// runs out.
template <class T>
bool Append(std::vector<T>& table, const T& item, size_t step) {
  try {
    // Reserving first makes the step, not the vector's own policy, set the growth. The push_back
    // that follows then has room and needs no reallocation.
    if (table.size() == table.capacity()) table.reserve(table.capacity() + step);
    table.push_back(item);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The drivers nudge squirming coordinates by this much a tick.
constexpr float kSquirmStep = 0.0001f;

}  // namespace

// ------------------------------------------------------------------------------ CRAnimatedImage

CRAnimatedImage::~CRAnimatedImage() { delete sampled; }

int CRAnimatedImage::AIInitialise() {
  // The sampled animation is owned here and deleted, so the pointer must be null or valid on
  // entry. Frame textures, meshes and the plugin are merely forgotten.
  delete sampled;
  sampled = nullptr;
  anbFileType = 0;
  meshes.clear();
  frames.clear();
  plugin = nullptr;
  channel = -1;
  pluginClick = pluginFrameConverted = 0;
  callBack = nullptr;
  tick = 0;
  currentFrame = 0;
  frameChange = 0;
  slide = 0;
  return 1;
}

int CRAnimatedImage::AIReset() {
  // Tick 0 makes the next AIClick count to 1 and announce the first frame again.
  currentFrame = 0;
  tick = 0;
  return 1;
}

int CRAnimatedImage::AISetCallBack(AIAnimationCallBack function) {
  callBack = function;
  return 1;
}

int CRAnimatedImage::AIAddImage(CPicturekitList* frame, unsigned ticks) {
  return Append(frames, Frame{frame, ticks}, 16) ? 1 : 0;
}

int CRAnimatedImage::AIGetNominatedTexture(CPicturekitList** frame) const {
  if (frames.empty()) return 0;
  *frame = frames.front().texture;
  return 1;
}

int CRAnimatedImage::AIAddMeshReference(void* mesh) {
  // A mesh is listed once however often it is added, so it gets one call per round and a single
  // delete removes it.
  if (std::find(meshes.begin(), meshes.end(), mesh) != meshes.end()) return 1;
  return Append(meshes, mesh, 16) ? 1 : 0;
}

int CRAnimatedImage::AIDeleteMeshReference(void* mesh) {
  auto at = std::find(meshes.begin(), meshes.end(), mesh);
  if (at != meshes.end()) meshes.erase(at);
  return 1;
}

int CRAnimatedImage::AIAddSampledAnimation(CRSampled* animation) {
  // Ownership passes to the image only on success; when an animation is already set, the caller
  // keeps the new one.
  if (sampled) return 0;
  sampled = animation;
  return 1;
}

int CRAnimatedImage::AIAddPluginAnimation(CRPlugin* streamPlugin, int streamChannel) {
  if (plugin) return 0;
  plugin = streamPlugin;
  channel = streamChannel;
  return 1;
}

int CRAnimatedImage::AIIsDeltaST() const { return sampled ? 1 : 0; }
int CRAnimatedImage::AIIsPluginAnimation() const { return plugin ? 1 : 0; }

int CRAnimatedImage::AIGetDeltaST(float* ds, float* dt, int* squirm) const {
  return sampled ? sampled->SAGetDeltaST(ds, dt, squirm) : 0;
}

int CRAnimatedImage::AIGetTiling(int* across, int* down) const {
  return sampled ? sampled->SAGetTiling(across, down) : 0;
}

int CRAnimatedImage::AISetDeltaSTAbsolute(int flag) {
  return sampled ? sampled->SASetDeltaSTAbsolute(flag) : 0;
}

int CRAnimatedImage::AIGetDeltaSTAbsolute(int* flag) const {
  return sampled ? sampled->SAGetDeltaSTAbsolute(flag) : 0;
}

int CRAnimatedImage::AIGetDeltaSTSquirm(float* s, float* t) const {
  if (!sampled) return 0;
  *s = *t = kSquirmStep;
  return 1;
}

int CRAnimatedImage::AIGetPluginImage(D3DRMIMAGE* image) const {
  return plugin ? plugin->PU_RSIGetFrame(channel, image) : 0;
}

int CRAnimatedImage::AISetANBFileType(int flag) {
  anbFileType = flag;
  return 0;
}
int CRAnimatedImage::AIIsANBFileType() const { return anbFileType; }

int CRAnimatedImage::AISetANBFileTypeClick(int flag) {
  frameChange = flag;
  return 1;
}
int CRAnimatedImage::AIIsANBFileTypeClick() const { return frameChange; }

int CRAnimatedImage::AISetDeltaSTClick(int flag) {
  slide = flag;
  return 1;
}
int CRAnimatedImage::AIIsDeltaSTClick() const { return slide; }

int CRAnimatedImage::AISetPluginClick(int flag) {
  pluginClick = flag;
  // Either value of the flag clears the converted mark, so a mark made for one plugin frame can't
  // carry over to the next.
  pluginFrameConverted = 0;
  return 1;
}
int CRAnimatedImage::AIIsPluginClick() const { return pluginClick; }

int CRAnimatedImage::AISetPluginFrameConverted(int flag) {
  pluginFrameConverted = flag;
  return 1;
}
int CRAnimatedImage::AIIsPluginFrameConverted() const { return pluginFrameConverted; }

// Needs a non-empty frame list and currentFrame inside it. A callback returning 0 ends the round
// for the remaining meshes. It must not add or delete mesh references, which would invalidate the
// loop over them.
void CRAnimatedImage::TellMeshes() {
  if (!callBack) return;
  CPicturekitList* frame = frames[static_cast<size_t>(currentFrame)].texture;
  for (void* mesh : meshes)
    if (!callBack(mesh, this, frame)) break;
}

// With two frames of 2 and 3 ticks, clicks 1 and 2 show the first, clicks 3 to 5 the second, and
// click 6 wraps to the first. The flags are set before TellMeshes so that callbacks can query
// them.
int CRAnimatedImage::AIClick() {
  if (sampled && sampled->SAClick() == 1) slide = 1;
  if (plugin && plugin->PU_RSIAdvanceByOneFrame(channel) == 1) AISetPluginClick(1);
  if (!frames.empty()) {
    ++tick;
    // A frame counted 0 is still shown for one tick, the first frame of the list included.
    const unsigned shown = std::max(frames[static_cast<size_t>(currentFrame)].ticks, 1u);
    if (static_cast<unsigned>(tick) <= shown) {
      // Still on this frame; its first tick announces it.
      if (tick == 1) {
        frameChange = 1;
        TellMeshes();
        frameChange = 0;
      }
      // A sliding texture moves every tick, so the meshes hear of every one.
      if (sampled) TellMeshes();
    } else {
      ++currentFrame;
      tick = 0;
      if (currentFrame >= static_cast<int>(frames.size())) AIReset();
      if (frames.size() > 1) frameChange = 1;
      TellMeshes();
      // This click already counts as the new frame's first tick. Left at 0, the next click would
      // announce the frame a second time.
      tick = 1;
    }
  }
  slide = 0;
  AISetPluginClick(0);
  frameChange = 0;
  return 1;
}

// --------------------------------------------------------------------------- CRAnimationControl

CRAnimationControl::~CRAnimationControl() {
  // The control owns both halves of an entry, the description as well as the image. If
  // ACAddAnimatedImage returns 0, they stay with the caller.
  for (Entry& entry : entries) {
    delete entry.image;
    delete entry.description;
  }
}

int CRAnimationControl::ACInitialise() {
  entries.clear();
  return 1;
}

int CRAnimationControl::ACAddAnimatedImage(CRCompText* description, CRAnimatedImage* image) {
  return Append(entries, Entry{description, image}, 4) ? 1 : 0;
}

int CRAnimationControl::ACFindAnimatedImage(CRCompText* description, CRAnimatedImage** image) {
  for (Entry& entry : entries) {
    if (entry.description->CTIsTheSameSourceAs(description)) {
      *image = entry.image;
      return 1;
    }
  }
  return 0;
}

int CRAnimationControl::ACClick() {
  for (Entry& entry : entries) entry.image->AIClick();
  return 1;
}

int CRAnimationControl::ACReset() {
  for (Entry& entry : entries) entry.image->AIReset();
  return 1;
}
