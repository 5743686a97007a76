// Shape files (".rsf"): one tagged segment a line between "[VGEN]" and "[NEGV]", written with
// CR LF and read with either line end. Reading brings files of old versions up to date in memory
// only: a file is written when the shape is saved, never when it is read (previews, conversions and
// the footprints of moving items read the user's files). The free functions keep a shape file's
// texture paths portable when a world is normalised.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "corekit/texturelists.h"
#include "corekit/contentbounds.h"
#include "corekit/errors.h"
#include "corekit/filetypes.h"
#include "corekit/linereader.h"
#include "corekit/pathtokens.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "corekit/vgen.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "remapcopy.h"

namespace {

// Versions at or below this one predate vertical tiling: reading takes it from the horizontal.
constexpr int kLastOldVersion = 424;
// A longer line is read in pieces.
constexpr corekit::LinePolicy kLines{291, corekit::LongLine::Split};
constexpr int kValueChars = 276;

// The surface records' lines, in file order: path, tiling across, tiling down, then members.
struct SurfaceTags {
  const char* path;
  const char* across;
  const char* down;
  const char* members[12];
};

constexpr SurfaceTags kFrontTags = {"[FPT]",
                                    "[FTI]",
                                    "[TLV]",
                                    {"[DOM]", "[RSI]", "[RSN]", "[SAA]", "[SAT]", "[SAD]", "[SAI]",
                                     "[SAR]", "[SAW]", "[SAH]", "[ALP]", "[ALC]"}};
constexpr SurfaceTags kBackTags = {"[BPT]",
                                   "[BTI]",
                                   "[CTL]",
                                   {"[CDO]", "[CRI]", "[CRN]", "[CSA]", "[CST]", "[CSD]", "[CSI]",
                                    "[CSR]", "[CSW]", "[CSH]", "[CLP]", "[CLC]"}};
constexpr SurfaceTags kWrapTags = {"[FST]",
                                   "[STI]",
                                   "[FTL]",
                                   {"[FDO]", "[FRI]", "[FRN]", "[FSA]", "[FTS]", "[FSD]", "[FSI]",
                                    "[FSR]", "[FSW]", "[FSH]", "[FLP]", "[FLC]"}};

// Members of a surface record in line order; the sampled-animation direction, distance, width
// and height are floats, the transparency colour a 32-bit colour, the rest ints.
enum Member {
  kDecal,
  kStream,
  kChannel,
  kSampled,
  kSampledType,
  kDirection,
  kDelay,
  kDistance,
  kWidth,
  kHeight,
  kTransparency,
  kColour,
  kMemberCount
};

bool IsFloatMember(int m) {
  return m == kDirection || m == kDistance || m == kWidth || m == kHeight;
}

// Reader codes, as the tags' positions in this table; "[---]" is known but means nothing.
constexpr const char* kTags[] = {
    "[NRM]", "[DTA]", "[DRO]", "[FPT]", "[FTI]", "[BPT]", "[BTI]", "[FST]", "[STI]", "[FIC]",
    "[BIC]", "[WIC]", "[SED]", "[SEX]", "[SEY]", "[SEZ]", "[DES]", "[INS]", "[CMD]", "[IVX]",
    "[IVY]", "[IVZ]", "[IMG]", "[SNI]", "[DOM]", "[RSI]", "[RSN]", "[SAA]", "[SAT]", "[SAD]",
    "[SAI]", "[SAR]", "[SAW]", "[SAH]", "[ALP]", "[ALC]", "[CDO]", "[CRI]", "[CRN]", "[CSA]",
    "[CST]", "[CSD]", "[CSI]", "[CSR]", "[CSW]", "[CSH]", "[CLP]", "[CLC]", "[FDO]", "[FRI]",
    "[FRN]", "[FSA]", "[FTS]", "[FSD]", "[FSI]", "[FSR]", "[FSW]", "[FSH]", "[FLP]", "[FLC]",
    "[BVR]", "[TLV]", "[CTL]", "[FTL]"};
constexpr int kTagCount = sizeof kTags / sizeof kTags[0];
enum : int {
  kNoTag = -2,
  kBlankTag = -1,
  kSeedOpen = 12,
  kSeedX = 13,
  kSeedY = 14,
  kSeedZ = 15,
  kSeedClose = 16,
  kInstrOpen = 17,
  kCode = 18,
  kVecX = 19,
  kVecY = 20,
  kVecZ = 21,
  kMagnitude = 22,
  kInstrClose = 23,
  kFrontMembers = 24,
  kBackMembers = 36,
  kWrapMembers = 48,
  kVersion = 60,
  kFrontDown = 61,
  kBackDown = 62,
  kWrapDown = 63
};

int TagCode(const char* line) {
  if (std::strncmp(line, "[---]", 5) == 0) return kBlankTag;
  for (int code = 0; code < kTagCount; ++code)
    if (std::strncmp(line, kTags[code], 5) == 0) return code;
  return kNoTag;
}

// A 32-bit colour from its signed decimal text, as a 32-bit long conversion reads it.
uint32_t ReadColour(const char* text) {
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<uint32_t>(static_cast<int32_t>(v));
}

class LineWriter {
 public:
  explicit LineWriter(FILE* f) : file_(f) {}
  bool Plain(const char* text) {
    ok_ = std::fputs(text, file_) >= 0 && std::fputs("\r\n", file_) >= 0 && ok_;
    return ok_;
  }
  void Text(const char* tag, const char* value) { Segment(RUMkLineSegment, tag, value); }
  void Int(const char* tag, int value) { Segment(RUMkNumSegment, tag, value); }
  void Long(const char* tag, int32_t value) { Segment(RUMkLongSegment, tag, value); }
  void Float(const char* tag, float value) { Segment(RUMkFloatSegment, tag, value); }
  bool Ok() const { return ok_; }

 private:
  template <class Make, class T>
  void Segment(Make make, const char* tag, T value) {
    int n = 0;
    make(segment_, tag, value, &n);
    Plain(segment_);
  }

  FILE* file_;
  bool ok_ = true;
  char segment_[RU_MAX_PATH + 512];
};

void WriteMembers(LineWriter& w, CRCompText* r, const SurfaceTags& tags) {
  int i = 0;
  float f = 0;
  uint32_t colour = 0;
  r->CTGetIsDecalOrLight(&i), w.Int(tags.members[kDecal], i);
  r->CTGetIsStreamInterface(&i), w.Int(tags.members[kStream], i);
  r->CTGetStreamChannelID(&i), w.Int(tags.members[kChannel], i);
  r->CTGetIsSampledAnimation(&i), w.Int(tags.members[kSampled], i);
  r->CTGetSampledAnimType(&i), w.Int(tags.members[kSampledType], i);
  r->CTGetSampledAnimDirection(&f), w.Float(tags.members[kDirection], f);
  r->CTGetSampledAnimDelay(&i), w.Int(tags.members[kDelay], i);
  r->CTGetSampledAnimDistance(&f), w.Float(tags.members[kDistance], f);
  r->CTGetSampledAnimWidth(&f), w.Float(tags.members[kWidth], f);
  r->CTGetSampledAnimHeight(&f), w.Float(tags.members[kHeight], f);
  r->CTGetIsTransparency(&i), w.Int(tags.members[kTransparency], i);
  r->CTGetTransparencyColor(&colour), w.Long(tags.members[kColour], static_cast<int32_t>(colour));
}

void SetMember(CRCompText* r, int member, const char* value) {
  if (!r) return;
  int i = 0;
  float f = 0;
  if (IsFloatMember(member)) {
    RUSafeATOF(value, &f);
  } else if (member != kColour) {
    RUSafeATOI(value, &i);
  }
  switch (member) {
    case kDecal: r->CTSetIsDecalOrLight(i); break;
    case kStream: r->CTSetIsStreamInterface(i); break;
    case kChannel: r->CTSetStreamChannelID(i); break;
    case kSampled: r->CTSetIsSampledAnimation(i); break;
    case kSampledType: r->CTSetSampledAnimType(i); break;
    case kDirection: r->CTSetSampledAnimDirection(f); break;
    case kDelay: r->CTSetSampledAnimDelay(i); break;
    case kDistance: r->CTSetSampledAnimDistance(f); break;
    case kWidth: r->CTSetSampledAnimWidth(f); break;
    case kHeight: r->CTSetSampledAnimHeight(f); break;
    case kTransparency: r->CTSetIsTransparency(i); break;
    case kColour: r->CTSetTransparencyColor(ReadColour(value)); break;
    default: break;
  }
}

// The three surfaces through the shape's own accessors.
struct Surface {
  CRCompText* CRVGen::*record;
  int (CRVGen::*getPath)(char*) const;
  int (CRVGen::*setPath)(const char*);
  int (CRVGen::*getAcross)(int*) const;
  int (CRVGen::*getDown)(int*) const;
  int (CRVGen::*setDown)(int);
};

constexpr Surface kSurfaces[3] = {
    {&CRVGen::front, &CRVGen::RVGetFrontPlaneTexture, &CRVGen::RVSetFrontPlaneTexture,
     &CRVGen::RVGetFrontTiling, &CRVGen::RVGetFrontTilingVertical,
     &CRVGen::RVSetFrontTilingVertical},
    {&CRVGen::back, &CRVGen::RVGetBackPlaneTexture, &CRVGen::RVSetBackPlaneTexture,
     &CRVGen::RVGetBackTiling, &CRVGen::RVGetBackTilingVertical, &CRVGen::RVSetBackTilingVertical},
    {&CRVGen::wrap, &CRVGen::RVGetWrapSurfaceTexture, &CRVGen::RVSetWrapSurfaceTexture,
     &CRVGen::RVGetWrapTiling, &CRVGen::RVGetWrapTilingVertical, &CRVGen::RVSetWrapTilingVertical}};

// What a getter leaves when it fails: an empty text or a count of 1.
void GetPath(CRVGen* shape, const Surface& s, char* out) {
  if (!(shape->*s.getPath)(out)) out[0] = '\0';
}

int GetCount(CRVGen* shape, int (CRVGen::*get)(int*) const) {
  int n = 1;
  return (shape->*get)(&n) ? n : 1;
}

void WriteSurface(LineWriter& w, CRVGen* shape, const Surface& s, const SurfaceTags& tags,
                  bool versionAfterTiling) {
  char path[RU_MAX_PATH + 1];
  GetPath(shape, s, path);
  w.Text(tags.path, path);
  w.Int(tags.across, GetCount(shape, s.getAcross));
  w.Int(tags.down, GetCount(shape, s.getDown));
  if (versionAfterTiling) {
    int version = RV_VERSION_DEFAULT;
    shape->RVGetVersion(&version);
    // The file is written in the current form, vertical tilings included: a lower version would
    // make the next reading throw the vertical tilings away.
    w.Int("[BVR]", version < RV_VERSION_CURRENT ? RV_VERSION_CURRENT : version);
  }
  if (CRCompText* record = shape->*s.record) WriteMembers(w, record, tags);
}

}  // namespace

int CRVGen::RVSave(const char* path) {
  if (!path || !path[0]) return 0;
  platform::sys::ReplaceFile out;
  if (!out.Open(path, false)) return 0;
  LineWriter w(out.File());
  w.Plain("[VGEN]");
  w.Int("[NRM]", normalDirection);
  w.Float("[DTA]", deltaTranslation);
  w.Float("[DRO]", deltaRotation);
  WriteSurface(w, this, kSurfaces[0], kFrontTags, false);
  WriteSurface(w, this, kSurfaces[1], kBackTags, true);
  WriteSurface(w, this, kSurfaces[2], kWrapTags, false);
  char icon[RU_MAX_ICONINDEX + 1];
  w.Text("[FIC]", RVGetFrontIconIndex(icon) ? icon : "");
  w.Text("[BIC]", RVGetBackIconIndex(icon) ? icon : "");
  w.Text("[WIC]", RVGetWrapIconIndex(icon) ? icon : "");
  for (CRVGenVertex* v = seedPlane ? seedPlane->firstVertex : nullptr; v && v->attrib;
       v = v->nextVertex) {
    const D3DVECTOR& p = v->attrib->position;
    w.Plain("[SED]");
    w.Float("[SEX]", p.x);
    w.Float("[SEY]", p.y);
    w.Float("[SEZ]", p.z);
    w.Plain("[DES]");
  }
  for (CRVGenInstruction* in = instructions; in; in = in->next) {
    w.Plain("[INS]");
    w.Int("[CMD]", in->code);
    w.Float("[IVX]", in->vector.x);
    w.Float("[IVY]", in->vector.y);
    w.Float("[IVZ]", in->vector.z);
    w.Float("[IMG]", in->magnitude);
    w.Plain("[SNI]");
  }
  w.Plain("[NEGV]");
  return w.Ok() && out.Commit() ? 1 : 0;
}

// Reads the file into an emptied shape; 1 when nothing in it was out of place and a seed vertex
// was read. Footprints and the version are left to the caller.
int CRVGen::ReadFile(const char* path) {
  RVTerminate();
  RVInitialise();
  if (!path || !path[0]) return 0;
  FILE* f = platform::sys::OpenRegularFile(path, corekit::kMostShapeFileBytes);
  if (!f) return 0;
  // A file that could not be read to its end (one past the bound) is refused, not taken in part.
  const int result = ReadLines(f) && !std::ferror(f) ? 1 : 0;
  std::fclose(f);
  return result;
}

// As ReadFile, from a file's text held in memory.
int CRVGen::ReadText(const std::string& text) {
  RVTerminate();
  RVInitialise();
  if (text.empty()) return 0;
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (!f) return 0;
  const int result = ReadLines(f);
  std::fclose(f);
  return result;
}

int CRVGen::ReadLines(FILE* f) {
  enum { kTop, kSeed, kInstruction, kIgnoreRest } state = kTop;
  bool bad = false;
  D3DVECTOR pending = {0, 0, 0};
  int pendingCode = -1;
  float pendingMagnitude = 1.0f;
  std::string text;
  char value[kValueChars + 1];
  CRCompText* const records[3] = {front, back, wrap};

  while (state != kIgnoreRest && corekit::ReadTextLine(f, text, kLines)) {
    const char* line = text.c_str();
    const int code = TagCode(line);
    if (code == kNoTag) continue;
    // The value of a segment-carrying line; a missing or malformed segment changes nothing.
    auto field = [&] { return code >= 0 && RUExtractField(kTags[code], line, value, kValueChars); };
    auto readFloat = [&](float* to) {
      if (field()) RUSafeATOF(value, to);
    };

    if (state == kSeed) {
      switch (code) {
        case kSeedX: readFloat(&pending.x); break;
        case kSeedY: readFloat(&pending.y); break;
        case kSeedZ: readFloat(&pending.z); break;
        case kSeedClose:
          RVAddSeedVertex(&pending);
          pending = {0, 0, 0};
          state = kTop;
          break;
        default: bad = true; break;
      }
      continue;
    }
    if (state == kInstruction) {
      switch (code) {
        case kCode:
          if (field()) RUSafeATOI(value, &pendingCode);
          break;
        case kVecX: readFloat(&pending.x); break;
        case kVecY: readFloat(&pending.y); break;
        case kVecZ: readFloat(&pending.z); break;
        case kMagnitude: readFloat(&pendingMagnitude); break;
        case kInstrClose:
          RVAddInstruction(pendingCode, &pending, pendingMagnitude);
          pendingCode = -1;
          pending = {0, 0, 0};
          pendingMagnitude = 1.0f;
          state = kTop;
          break;
        default: bad = true; break;
      }
      continue;
    }

    // Top level.
    if (code == kSeedOpen) {
      state = kSeed;
      continue;
    }
    if (code == kInstrOpen) {
      state = kInstruction;
      continue;
    }
    if (code == kSeedClose || code == kInstrClose) {
      state = kIgnoreRest;
      continue;
    }
    if ((code > kWrapDown || code < 0) || (code >= kSeedOpen && code < kFrontMembers)) continue;
    if (!field()) continue;
    int n = 0;
    float x = 0;
    switch (code) {
      case 0: RUSafeATOI(value, &n), RVSetNormalDirection(n); break;
      case 1: RUSafeATOF(value, &x), RVSetDeltaTranslation(x); break;
      case 2: RUSafeATOF(value, &x), RVSetDeltaRotation(x); break;
      case 3: RVSetFrontPlaneTexture(value); break;
      case 4: RUSafeATOI(value, &n), RVSetFrontTiling(n); break;
      case 5: RVSetBackPlaneTexture(value); break;
      case 6: RUSafeATOI(value, &n), RVSetBackTiling(n); break;
      case 7: RVSetWrapSurfaceTexture(value); break;
      case 8: RUSafeATOI(value, &n), RVSetWrapTiling(n); break;
      case 9: RVSetFrontIconIndex(value); break;
      case 10: RVSetBackIconIndex(value); break;
      case 11: RVSetWrapIconIndex(value); break;
      case kVersion: RUSafeATOI(value, &n), RVSetVersion(n); break;
      case kFrontDown: RUSafeATOI(value, &n), RVSetFrontTilingVertical(n); break;
      case kBackDown: RUSafeATOI(value, &n), RVSetBackTilingVertical(n); break;
      case kWrapDown: RUSafeATOI(value, &n), RVSetWrapTilingVertical(n); break;
      default: {
        const int index = (code - kFrontMembers) / kMemberCount;
        SetMember(records[index], (code - kFrontMembers) % kMemberCount, value);
        break;
      }
    }
  }
  return !bad && seedPlane && seedPlane->firstVertex ? 1 : 0;
}

// Old files had no vertical tiling: each surface takes its horizontal one. Every shape that has
// been read is of the current version; the file keeps its old form until the shape is saved.
void CRVGen::ApplyVersionRule() {
  if (version <= kLastOldVersion) {
    for (const Surface& s : kSurfaces) {
      int across = 1;
      if ((this->*s.getAcross)(&across)) (this->*s.setDown)(across);
    }
  }
  version = RV_VERSION_CURRENT;
}

int CRVGen::RVRestore(const char* path) {
  if (!ReadFile(path)) return 0;
  ApplyVersionRule();
  return RVUpdateVertexDependencies();
}

int CRVGen::RVReadText(const char* path, std::string* text) {
  if (!text || !path || !path[0]) return 0;
  text->clear();
  FILE* f = platform::sys::OpenRegularFile(path, corekit::kMostShapeFileBytes);
  if (!f) return 0;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text->append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok ? 1 : 0;
}

int CRVGen::RVRestoreFromText(const std::string& text) {
  if (!ReadText(text)) return 0;
  ApplyVersionRule();
  return RVUpdateVertexDependencies();
}

int CRVGen::RVRestoreDeRelativise(const char* path) {
  if (!ReadFile(path)) return 0;
  ApplyVersionRule();
  const int result = RVUpdateVertexDependencies();
  char folder[RU_MAX_PATH + 1] = "";
  RUGetTokenFolder(folder, path);
  for (const Surface& s : kSurfaces) {
    char texture[RU_MAX_PATH + 1];
    if (!(this->*s.getPath)(texture)) continue;
    if (!RUDeRelativiseFileName(path, texture)) continue;
    RUDeRelativiseANB(texture, RU_TOKEN_WORLDDIR, folder);
    if (!(this->*s.setPath)(texture)) break;
  }
  return result;
}

// ------------------------------------------------------------------------- world normalisation

namespace {

// A shape of its own for one of the functions below, read from path; nullptr when it cannot be.
CRVGen* ReadShape(const char* path, bool comment) {
  auto* shape = new (std::nothrow) CRVGen;
  if (!shape) return nullptr;
  shape->RVInitialise();
  if (comment) RUSetComment(path);
  if (!shape->RVRestore(path)) {
    delete shape;
    return nullptr;
  }
  return shape;
}

bool IsShapeFile(const char* path) { return path && path[0] && RUGetFileType(path) == RFT_SHAPE; }

// Reads the shape file, lets change rewrite each texture path that is present (in place; 0 for
// a failure) and, when every change succeeded, saves the shape with the new paths.
template <class Change>
int RewriteTextures(const char* path, Change change) {
  CRVGen* shape = ReadShape(path, true);
  if (!shape) return 0;
  int result = 1;
  for (const Surface& s : kSurfaces) {
    char texture[RU_MAX_PATH + 1];
    if (!(shape->*s.getPath)(texture)) continue;
    result = change(texture) && (shape->*s.setPath)(texture) ? 1 : 0;
    if (!result) break;
  }
  if (result) result = shape->RVSave(path);
  delete shape;
  return result;
}

}  // namespace

int RUConvertRSFToRelative(const char* path) {
  if (!IsShapeFile(path) || RUIsVariablised(path)) return 1;
  return RewriteTextures(path, [](char* texture) {
    // A missing texture keeps the path it was stored with: a token would lose where it was.
    using platform::sys::PathKind;
    if (RUIsVariablised(texture) || platform::sys::KindOf(texture) == PathKind::Missing) return 1;
    return RUConvertANBToRelative(texture) && RUConvertToRelative(texture) ? 1 : 0;
  });
}

int RUCopyRSFFileParts(const char* path, const char* folder) {
  if (!IsShapeFile(path)) return 1;
  const int result = RewriteTextures(path, [path, folder](char* texture) {
    // A texture in the world's folder is named with the world token: it is gathered too.
    RUDeRelativiseExistingFileName(path, texture);
    // The frames of a texture list are copied for the list's copy, which is then rewritten; the
    // list in the source folder stays as it was.
    char copied[RU_MAX_PATH + 1];
    std::memcpy(copied, texture, sizeof copied);
    if (!RUCopyRSIDependents(texture, folder, 0) || !RUCopyToTarget(texture, folder, copied) ||
        !RUCopyANBFileParts(copied, folder))
      return 0;
    std::memcpy(texture, copied, sizeof copied);
    return 1;
  });
  RUForgetTokenFolder(path);
  return result;
}

int RUDeRelativiseRSF(const char* worldFolder, const char* path) {
  if (!IsShapeFile(path)) return 1;
  char folder[RU_MAX_PATH + 1] = "";
  if (!RUGetNamedTokenFolder(folder, path, worldFolder)) return 0;
  RUSetTokenFolder(path, folder);
  CRVGen* shape = ReadShape(path, false);
  if (!shape) return 0;
  int result = 1;
  bool changed = false;
  for (const Surface& s : kSurfaces) {
    char texture[RU_MAX_PATH + 1];
    if (!(shape->*s.getPath)(texture) || !RUIsVariablised(texture)) continue;
    RUSubstitute4Variable(texture, RU_TOKEN_WORLDDIR, folder);
    RUReMapDeRelativiseANB(texture);
    if (!RUDeRelativiseANB(texture, RU_TOKEN_WORLDDIR, folder) || !(shape->*s.setPath)(texture)) {
      result = 0;
      break;
    }
    changed = true;
  }
  if (!changed) result = 0;
  // A world's shape keeps its tokens on disk (RVRestoreDeRelativise expands them as it reads);
  // only a copy in the menu temporary folder is saved with the expanded paths.
  if (result && corekit::IsReMappedCopy(path)) result = shape->RVSave(path);
  delete shape;
  return result;
}

int RUReMapDeRelativiseRSF(char* path) { return corekit::ReMapIntoMenuTemp(path, RFT_SHAPE); }

int RUIsRSFFileNormalised(const char* path) {
  CRVGen* shape = ReadShape(path, false);
  if (!shape) return 0;
  int result = 0;
  for (const Surface& s : kSurfaces) {
    char texture[RU_MAX_PATH + 1];
    if ((shape->*s.getPath)(texture) && RUDeRelativiseFileName(path, texture)) {
      result = 1;
      break;
    }
  }
  delete shape;
  return result;
}
