#include "drivershare/textureanimation.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <new>
#include <string>

#include "corekit/contentbounds.h"
#include "corekit/limits.h"
#include "corekit/linereader.h"
#include "corekit/streamplugin.h"
#include "corekit/texthelp.h"
#include "picturekit/sampledanim.h"
#include "platform/sys/readfile.h"

namespace {

// A working copy of a description; null when memory runs out.
CRCompText* CopyOf(const CRCompText* description) {
  auto* copy = new (std::nothrow) CRCompText;
  if (!copy) return nullptr;
  copy->CTInitialise();
  copy->CTCopyFrom(description);
  return copy;
}

CRAnimatedImage* FindImage(TXAnimationStore* store, CRCompText* description) {
  CRAnimatedImage* image = nullptr;
  if (!store->registry || !store->registry->ACFindAnimatedImage(description, &image)) return nullptr;
  return image;
}

// Empty lines, lines of blanks and lines beginning with '#'.
bool IsComment(const char* line) {
  if (line[0] == '#') return true;
  for (const char* p = line; *p; ++p)
    if (*p != ' ' && *p != '\t') return false;
  return true;
}

// The lines of a list are read in pieces of at most 291 characters.
constexpr corekit::LinePolicy kListLines{291, corekit::LongLine::Split};

}  // namespace

int TXTakeFirstFrame(TXAnimationStore* store, CRCompText* description) {
  if (!store || !description || !description->CTIsAnimated()) return 0;
  CRAnimatedImage* image = FindImage(store, description);
  CPicturekitList* first = nullptr;
  if (!image || !image->AIGetNominatedTexture(&first) || !first->description) return 0;
  if (store->side->TXWholeFrameDescriptions()) {
    char source[RU_MAX_PATH + 1] = "";
    description->CTGetSource(source);
    description->CTCopyFrom(first->description);
    description->CTSetSource(source);
    return 1;
  }
  char name[RU_MAX_PATH + 1] = "";
  char index[RU_MAX_ICONINDEX + 1] = "";
  first->description->CTGetTexture(name);
  first->description->CTGetIconIndex(index);
  description->CTSetTexture(name);
  description->CTSetIconIndex(index);
  return 1;
}

int TXLoadAnimatedTexture(TXAnimationStore* store, CRCompText* description, int wrap) {
  if (!store || !description || !store->side || !store->textures) return 0;
  // Loaded before: the animation is never read again.
  if (TXTakeFirstFrame(store, description)) return 1;
  int loaded = 0;
  if (description->CTIsANBFileType()) {
    char source[RU_MAX_PATH + 1] = "";
    description->CTGetSource(source);
    if (!source[0]) return 0;
    FILE* file = platform::sys::OpenRegularFile(source, corekit::kMostListFileBytes);
    if (!file) return 0;
    loaded = TXReadTextureList(store, file, description, wrap);
    std::fclose(file);
  } else if (description->CTIsStreamAnimation()) {
    loaded = TXLoadStreamTexture(store, description, wrap);
  } else if (description->CTIsSampledAnimation()) {
    loaded = TXLoadSampledTexture(store, description, wrap);
  }
  return loaded ? TXTakeFirstFrame(store, description) : 0;
}

int TXReadTextureList(TXAnimationStore* store, FILE* file, CRCompText* description, int wrap) {
  if (!store || !file || !description || !store->side) return 0;
  CRCompText* work = CopyOf(description);
  if (!work) return 0;
  const int whole = store->side->TXWholeFrameDescriptions();
  char listPath[RU_MAX_PATH + 1] = "";
  description->CTGetSource(listPath);
  char index[RU_MAX_ICONINDEX + 1] = "";  // kept from line to line until a line names another
  std::string line;
  int result = 0;
  while (corekit::ReadTextLine(file, line, kListLines)) {
    if (IsComment(line.c_str())) continue;
    char path[RU_MAX_PATH + 1] = "";
    int ticks = 0;
    if (!RUGetImageComponents(line.c_str(), path, &ticks, index)) continue;
    store->side->TXFramePath(listPath, path);
    work->CTSetSource(path);
    work->CTSetTexture(path);
    work->CTSetIconIndex(index);
    // A frame that cannot be loaded takes the fail-safe texture, or is left out.
    if (!TXLoadStaticTexture(store->textures, work)) continue;
    if (!store->side->TXFrameStored(work, wrap)) continue;
    if (whole) work->CTSetSource(listPath);
    if (!TXRegisterFrame(store, whole ? work : description, work, static_cast<unsigned>(ticks)))
      continue;
    result = work->CTIsSampledAnimation() ? TXAttachSampled(store, description) : 1;
  }
  delete work;
  return result;
}

int TXRegisterFrame(TXAnimationStore* store, CRCompText* description, CRCompText* frame,
                    unsigned ticks) {
  if (!store || !description || !frame || !store->textures) return 0;
  CPicturekitList* record = nullptr;
  if (!GILFindTexture(&store->textures->head, frame, &record)) return 0;
  if (!store->registry) {
    store->registry = new (std::nothrow) CRAnimationControl;
    if (!store->registry) return 0;
    store->registry->ACInitialise();
  }
  CRAnimatedImage* image = FindImage(store, description);
  if (!image) {
    image = new (std::nothrow) CRAnimatedImage;
    CRCompText* key = CopyOf(description);
    if (!image || !key) {
      delete image;
      delete key;
      return 0;
    }
    image->AIInitialise();
    if (key->CTIsANBFileType()) image->AISetANBFileType(1);
    if (!store->registry->ACAddAnimatedImage(key, image)) {
      delete image;
      delete key;
      return 0;
    }
    image->AISetCallBack(store->side->TXTickFunction());
  }
  return image->AIAddImage(record, ticks);
}

int TXAttachSampled(TXAnimationStore* store, CRCompText* description) {
  if (!store || !description) return 0;
  auto* sampled = new (std::nothrow) CRSampled;
  if (!sampled) return 0;
  sampled->SAInitialise();
  sampled->SACopyFrom(description);
  CRAnimatedImage* image = FindImage(store, description);
  if (!image) {
    delete sampled;
    return 0;
  }
  if (image->AIAddSampledAnimation(sampled)) {
    // Each tick then reports the whole offset since the start, not a step.
    image->AISetDeltaSTAbsolute(1);
  } else {
    delete sampled;  // the image keeps the one it has
  }
  return 1;
}

int TXLoadSampledTexture(TXAnimationStore* store, CRCompText* description, int wrap) {
  if (!store || !description || !store->side) return 0;
  CRCompText* work = CopyOf(description);
  if (!work) return 0;
  int result = TXLoadStaticTexture(store->textures, work) &&
               store->side->TXFrameStored(work, wrap) &&
               TXRegisterFrame(store, description, work, 1);
  if (result) {
    // The other way of registering lets a fail-safe that stood in stay still.
    result = store->side->TXWholeFrameDescriptions() && !work->CTIsSampledAnimation()
                 ? 1
                 : TXAttachSampled(store, description);
  }
  delete work;
  return result;
}

int TXGrabStreamFrame(TXAnimationStore* store, CRCompText* frame, CRPlugin* plugin,
                      CPicturekitList** record) {
  if (!store || !frame || !plugin || !store->textures || !store->textures->side) return 0;
  TXTextureStore* textures = store->textures;
  int channel = -1;
  frame->CTGetStreamChannelID(&channel);
  if (!plugin->PU_RSIIsFrameAvailable(channel)) return 0;
  auto* made = new (std::nothrow) CPicturekitList;
  if (!made) return 0;
  IDirect3DRMTexture* object = nullptr;
  // The frame's pixels stay the plug-in's; the record never frees them.
  const bool ok = made->ILInitialise() && textures->bitmap &&
                  textures->bitmap->MGMallocNewDXImage(&made->image) &&
                  plugin->PU_RSIGetFrame(channel, made->image) &&
                  textures->side->TXMakeTextureObject(made, frame, &object) &&
                  made->ILUpdateReferences(object, frame) && GILAddTexture(&textures->head, made);
  if (!ok) {
    if (made->image) made->image->buffer1 = made->image->palette = nullptr;
    delete made;
    return 0;
  }
  if (record) *record = made;
  return 1;
}

int TXAttachPlugin(TXAnimationStore* store, CRCompText* frame) {
  if (!store || !frame || !store->plugins) return 0;
  CRPlugin* plugin = nullptr;
  CRAnimatedImage* image = FindImage(store, frame);
  if (!store->plugins->PLFindPlugin(frame, &plugin) || !image) return 0;
  int channel = -1;
  frame->CTGetStreamChannelID(&channel);
  image->AIAddPluginAnimation(plugin, channel);  // an image keeps a plug-in it has
  return 1;
}

int TXLoadStreamTexture(TXAnimationStore* store, CRCompText* description, int wrap) {
  if (!store || !description || !store->side) return 0;
  CRCompText* work = CopyOf(description);
  if (!work) return 0;
  CRPlugin* plugin = nullptr;
  int callerOwns = 1;
  int result = RUFindOrLoadPlugin(&store->plugins, work, &plugin, &callerOwns);
  if (result) {
    plugin->PU_RSISetColorDepth(store->side->TXPluginColorDepth());
    result = TXGrabStreamFrame(store, work, plugin, nullptr) &&
             store->side->TXFrameStored(work, wrap) &&
             TXRegisterFrame(store, store->side->TXWholeFrameDescriptions() ? work : description,
                             work, 1) &&
             TXAttachPlugin(store, work);
    if (result && work->CTIsSampledAnimation()) result = TXAttachSampled(store, work);
  }
  // A plug-in loaded here keeps the copy as its key.
  if (callerOwns) delete work;
  return result;
}

int TXDeleteAnimations(TXAnimationStore* store) {
  if (!store || !store->registry) return 0;
  delete store->registry;
  store->registry = nullptr;
  return 1;
}

float TXWave(float c, int n, int period, float amplitude) {
  const float swing = static_cast<float>(std::sin(2.0 * std::numbers::pi * n / period) * period);
  return swing * amplitude * c;
}

float TXScrolled(float base, float offset, bool wave, int n, int period, float amplitude) {
  return wave ? base + offset * TXWave(base, n, period, amplitude) : base + offset;
}

void TXAdvanceWaveCounters(int* scrollWave, int* squirm) {
  if (++*scrollWave > TX_SCROLL_WAVE_PERIOD) *scrollWave = 0;
  if (++*squirm > TX_SQUIRM_PERIOD) *squirm = 0;
}
