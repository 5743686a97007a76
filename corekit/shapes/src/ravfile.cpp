// RAV files: one block of tagged segment lines a triangle, between "[TG]" and "[GT]" lines.
// Written with CR LF; read with CR LF or LF.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "corekit/contentbounds.h"
#include "corekit/filetypes.h"
#include "corekit/linereader.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/ravbuilder.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "corekit/errors.h"
#include "ravfacepool.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "ravsources.h"
#include "remapcopy.h"
#include "textcopy.h"

namespace {

// The segment lines of a block, in the order they are written.
enum Field {
  F_VAX, F_VAY, F_VAZ, F_VBX, F_VBY, F_VBZ, F_VCX, F_VCY, F_VCZ,
  F_SXA, F_SYA, F_SZA, F_SXB, F_SYB, F_SZB, F_SXC, F_SYC, F_SZC,
  F_FNM, F_COL, F_AAA, F_BBB, F_CCC, F_IID, F_DOM, F_RSI, F_RSN,
  F_SAA, F_SAT, F_SAD, F_SAI, F_SAR, F_SAW, F_SAH, F_TLE, F_TLV,
  F_ALP, F_ALC, F_PAR, F_COUNT
};

constexpr const char* kTags[F_COUNT] = {
    "[VAX]", "[VAY]", "[VAZ]", "[VBX]", "[VBY]", "[VBZ]", "[VCX]", "[VCY]", "[VCZ]",
    "[SXA]", "[SYA]", "[SZA]", "[SXB]", "[SYB]", "[SZB]", "[SXC]", "[SYC]", "[SZC]",
    "[FNM]", "[COL]", "[AAA]", "[BBB]", "[CCC]", "[IID]", "[DOM]", "[RSI]", "[RSN]",
    "[SAA]", "[SAT]", "[SAD]", "[SAI]", "[SAR]", "[SAW]", "[SAH]", "[TLE]", "[TLV]",
    "[ALP]", "[ALC]", "[PAR]"};

// A longer line is read in pieces, each a line of its own.
constexpr corekit::LinePolicy kLines{291, corekit::LongLine::Split};

// Lines are recognised by their beginning: "[TG] first face" opens a block as "[TG]" does.
bool Begins(const char* line, const char* tag) { return std::strncmp(line, tag, std::strlen(tag)) == 0; }

float& Axis(D3DVECTOR& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A long number as atol reads it (leading blanks, a sign, the digits; anything else 0), held to
// [lo, hi] as a 32-bit long would hold it: values beyond are the nearest end.
int64_t ReadLong(const char* text, int64_t lo, int64_t hi) {
  return std::clamp<int64_t>(std::strtoll(text, nullptr, 10), lo, hi);
}

// Stores one segment's value in the face as it stands: ids, channels and tilings out of their
// usual range are kept, since nothing indexes with them. False for a coordinate that is no finite
// number, which no mesh can hold.
bool ReadField(int f, const char* value, CRAVBaseTriangle& t) {
  CRCompText& s = *t.surface;
  int i = 0;
  float x = 0;
  if (f <= F_VCZ) {
    RUSafeATOF(value, &x);
    Axis(t.vertex[f / 3], f % 3) = x;
    return std::isfinite(x);
  }
  if (f <= F_SZC) {
    RUSafeATOF(value, &x);
    Axis(t.texture[(f - F_SXA) / 3], (f - F_SXA) % 3) = x;
    return std::isfinite(x);
  }
  switch (f) {
    case F_FNM: return s.CTSetSource(value);
    case F_IID: return s.CTSetIconIndex(value);
    case F_COL: return RUSafeATOI(value, &t.colour), true;
    case F_PAR: return RUSafeATOI(value, &t.parameterised), true;
    case F_DOM: return RUSafeATOI(value, &i), s.CTSetIsDecalOrLight(i);
    case F_RSI: return RUSafeATOI(value, &i), s.CTSetIsStreamInterface(i);
    case F_SAA: return RUSafeATOI(value, &i), s.CTSetIsSampledAnimation(i);
    case F_SAT: return RUSafeATOI(value, &i), s.CTSetSampledAnimType(i);
    case F_SAI: return RUSafeATOI(value, &i), s.CTSetSampledAnimDelay(i);
    case F_ALP: return RUSafeATOI(value, &i), s.CTSetIsTransparency(i);
    case F_AAA:
    case F_BBB:
    case F_CCC:
      t.vertexId[f - F_AAA] = static_cast<int32_t>(ReadLong(value, INT32_MIN, INT32_MAX));
      return true;
    case F_RSN: return RUSafeATOI(value, &i), s.CTSetStreamChannelID(i);
    case F_TLE:
    case F_TLV: {
      RUSafeATOI(value, &i);
      int across = 1, down = 1;
      s.CTGetTiling(&across, &down);
      if (f == F_TLE) across = i;
      else down = i;
      return s.CTSetTiling(across, down);
    }
    case F_ALC:  // a 32-bit colour; the writer's negative form and the unsigned one both read
      return s.CTSetTransparencyColor(static_cast<uint32_t>(ReadLong(value, INT32_MIN, UINT32_MAX)));
    default: {  // the sampled-animation floats
      RUSafeATOF(value, &x);
      if (f == F_SAD) s.CTSetSampledAnimDirection(x);
      else if (f == F_SAR) s.CTSetSampledAnimDistance(x);
      else if (f == F_SAW) s.CTSetSampledAnimWidth(x);
      else s.CTSetSampledAnimHeight(x);
      return std::isfinite(x);
    }
  }
}

// One segment line of face t, without its line end.
void WriteField(int f, CRAVBaseTriangle& t, char* out) {
  CRCompText& s = *t.surface;
  const char* tag = kTags[f];
  char text[RU_MAX_PATH + 1];
  int i = 0, j = 0;
  float x = 0;
  uint32_t u = 0;
  if (f <= F_VCZ) {
    RUMkFloatSegment(out, tag, Axis(t.vertex[f / 3], f % 3), nullptr);
    return;
  }
  if (f <= F_SZC) {
    RUMkFloatSegment(out, tag, Axis(t.texture[(f - F_SXA) / 3], (f - F_SXA) % 3), nullptr);
    return;
  }
  switch (f) {
    case F_FNM:
    case F_IID:
      if (f == F_FNM) s.CTGetSource(text);
      else s.CTGetIconIndex(text);
      RUNoNewLine(text);  // a line break inside a value would start a line of its own
      RUMkLineSegment(out, tag, text, nullptr);
      return;
    case F_COL: i = t.colour; break;
    case F_PAR: i = t.parameterised; break;
    case F_AAA:
    case F_BBB:
    case F_CCC: i = t.vertexId[f - F_AAA]; break;
    case F_DOM: s.CTGetIsDecalOrLight(&i); break;
    case F_RSI: s.CTGetIsStreamInterface(&i); break;
    case F_RSN: s.CTGetStreamChannelID(&i); break;
    case F_SAA: s.CTGetIsSampledAnimation(&i); break;
    case F_SAT: s.CTGetSampledAnimType(&i); break;
    case F_SAI: s.CTGetSampledAnimDelay(&i); break;
    case F_ALP: s.CTGetIsTransparency(&i); break;
    case F_TLE: s.CTGetTiling(&i, &j); break;
    case F_TLV: s.CTGetTiling(&j, &i); break;
    case F_ALC: s.CTGetTransparencyColor(&u); i = static_cast<int32_t>(u); break;
    default:
      if (f == F_SAD) s.CTGetSampledAnimDirection(&x);
      else if (f == F_SAR) s.CTGetSampledAnimDistance(&x);
      else if (f == F_SAW) s.CTGetSampledAnimWidth(&x);
      else s.CTGetSampledAnimHeight(&x);
      RUMkFloatSegment(out, tag, x, nullptr);
      return;
  }
  RUMkLongSegment(out, tag, i, nullptr);
}

// Hands every surface record of the mesh's faces to change once, in face order: faces that share
// a record would otherwise see it changed again, from what the first change made of it. False
// when memory runs out (the records handed on so far stay changed).
template <class F>
bool ChangeEachSurface(CRAVBuilder& mesh, F change) {
  try {
    std::unordered_set<const CRCompText*> seen;
    const CRCompText* last = nullptr;
    CRAVBaseTriangle* t = nullptr;
    for (int r = mesh.VBGetFirstTriangle(&t); r; r = mesh.VBGetNextTriangle(&t)) {
      if (!t->surface || t->surface == last) continue;  // faces sharing a record come in runs
      last = t->surface;
      if (seen.insert(last).second) change(*t->surface);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------------------------------- reading

int CRAVBuilder::VBLoadFrom3DFile(const char* name) {
  if (!name || !name[0] || !RUIsFileReadable(name) || !RUFileHasEnding(name, ".rav")) return 0;
  FILE* f = platform::sys::OpenRegularFile(name, corekit::kMostMeshFileBytes);
  if (!f) return 0;

  CRAVBaseTriangle tmpl;
  tmpl.VTInitialise();
  const size_t before = faces.size();
  int result = 0;
  bool broken = !tmpl.VTGetMemory();
  bool inBlock = false;
  std::string text;
  char value[RU_MAX_PATH + 1];
  while (!broken && corekit::ReadTextLine(f, text, kLines)) {
    const char* line = text.c_str();
    if (!inBlock) {
      inBlock = Begins(line, "[TG]");
      continue;
    }
    if (Begins(line, "[GT]")) {
      if (faces.size() - before >= corekit::kMostMeshTriangles) {
        broken = true;
        break;
      }
      if (tmpl.parameterised && paramTexture) tmpl.VTCopyFrom(paramTexture);
      result = VBAddCopyTriangle(&tmpl);
      tmpl.VTReset();
      inBlock = false;
      continue;
    }
    for (int fld = 0; fld < F_COUNT; ++fld) {
      if (!Begins(line, kTags[fld])) continue;
      // A malformed segment leaves the field at its default.
      if (RUExtractField(kTags[fld], line, value, RU_MAX_PATH) && !ReadField(fld, value, tmpl))
        broken = true;
      break;
    }
  }
  // A read error is a broken file too; so is a mesh the builder could not take.
  if (std::ferror(f)) broken = true;
  std::fclose(f);

  // A failed load leaves the mesh as it was: the triangles it held stay, and none of the file's.
  if (broken || !result) {
    for (size_t i = before; i < faces.size(); ++i) pool->Give(faces[i]);
    faces.resize(before);
    triangleCount = static_cast<int32_t>(before);
    vertexCount = 3 * triangleCount;
    return 0;
  }
  corekit::CopyBounded(fileName, name, RU_MAX_PATH);
  return 1;
}

int CRAVBuilder::VBGetFileName(char* out) const {
  if (!fileName[0]) return 0;
  std::memcpy(out, fileName, std::strlen(fileName) + 1);
  return 1;
}

int CRAVBuilder::VBDeRelativize() {
  if (faces.empty()) return 0;
  char source[RU_MAX_PATH + 1];
  return ChangeEachSurface(*this, [&](CRCompText& s) {
           s.CTGetSource(source);
           RUDeRelativiseFileName(fileName, source);
           s.CTSetSource(source);
         })
             ? 1
             : 0;
}

// ------------------------------------------------------------------------------------- writing

int CRAVBuilder::VBStore2RAVFile(char* name) {
  if (!name || !name[0]) return 0;
  if (!RUFileHasEnding(name, ".rav")) {
    const size_t len = std::strlen(name);
    if (len + 4 > RU_MAX_PATH) return 0;  // the full name would not fit the caller's buffer
    std::memcpy(name + len, ".rav", 5);
  }
  current = -1;
  // An empty mesh is not written: storing it would only wipe an existing file.
  if (faces.empty()) return 0;
  // A crash or a full disk never leaves a half-written mesh.
  platform::sys::ReplaceFile out;
  if (!out.Open(name, false)) return 0;
  FILE* f = out.File();
  char line[RU_MAX_PATH + 64];
  bool ok = true;
  for (size_t i = 0; ok && i < faces.size(); ++i) {
    ok = std::fputs("[TG]\r\n", f) >= 0;
    for (int fld = 0; ok && fld < F_COUNT; ++fld) {
      WriteField(fld, *faces[i], line);
      ok = std::fputs(line, f) >= 0 && std::fputs("\r\n", f) >= 0;
    }
    ok = ok && std::fputs("[GT]\r\n", f) >= 0;
  }
  return ok && out.Commit() ? 1 : 0;
}

// ------------------------------------------------------------------------- whole-file operations

int corekit::RewriteRAVSources(const char* fileName, int (*step)(char* source, void* context),
                               void* context, bool write) {
  if (!fileName || !fileName[0] || RUGetFileType(fileName) != RFT_RAV || RUIsVariablised(fileName))
    return 1;
  CRAVBuilder mesh;
  mesh.VBInitialise();
  if (!mesh.VBLoadFrom3DFile(fileName)) return 0;
  char source[RU_MAX_PATH + 1];
  bool stored = false;
  const bool whole = ChangeEachSurface(mesh, [&](CRCompText& s) {
    s.CTGetSource(source);
    if (step(source, context)) {
      s.CTSetSource(source);
      stored = true;
    }
  });
  if (!whole || !stored) return 0;
  if (!write) return 1;
  char name[RU_MAX_PATH + 1];
  corekit::CopyBounded(name, fileName, RU_MAX_PATH);
  return mesh.VBStore2RAVFile(name);
}

int RUIsRAVFileNormalised(const char* fileName) {
  CRAVBuilder mesh;
  mesh.VBInitialise();
  if (!mesh.VBLoadFrom3DFile(fileName)) return 0;
  char source[RU_MAX_PATH + 1];
  CRAVBaseTriangle* t = nullptr;
  for (int r = mesh.VBGetFirstTriangle(&t); r; r = mesh.VBGetNextTriangle(&t)) {
    t->surface->CTGetSource(source);
    if (RUDeRelativiseFileName(fileName, source)) return 1;
  }
  return 0;
}

int RUConvertRAVToRelative(const char* fileName) {
  return corekit::RewriteRAVSources(
      fileName,
      [](char* source, void*) { return RUIsVariablised(source) ? 0 : RUConvertToRelative(source); },
      nullptr);
}

int RUCopyRAVFileParts(const char* fileName, const char* target) {
  struct Job {
    const char* fileName;
    const char* target;
    std::string failed;
  } job{fileName, target, {}};
  RUSetComment(fileName);
  int result = corekit::RewriteRAVSources(
      fileName,
      [](char* source, void* context) {
        auto* job = static_cast<Job*>(context);
        // A texture in the world's folder is named with the world token: it is gathered too.
        RUDeRelativiseExistingFileName(job->fileName, source);
        char copied[RU_MAX_PATH + 1];
        std::memcpy(copied, source, sizeof copied);
        // The frames of a texture list are copied for the list's copy, which is then rewritten.
        if (!RUCopyRSIDependents(source, job->target, 0) ||
            !RUCopyToTarget(source, job->target, copied) || !RUCopyANBFileParts(copied, job->target)) {
          if (job->failed.empty()) job->failed = source;
          return 0;
        }
        std::memcpy(source, copied, sizeof copied);
        return 1;
      },
      &job);
  // (A shape file reaches here too: its own copier still needs its token folder.)
  if (RUGetFileType(fileName) == RFT_RAV) RUForgetTokenFolder(fileName);
  // A face whose files could not be gathered makes the whole job fail, though the others were.
  if (!job.failed.empty()) {
    RUSetComment(job.failed.c_str());
    return 0;
  }
  return result;
}

int RUDeRelativiseRAV(const char* worldFolder, const char* fileName) {
  char named[RU_MAX_PATH + 1] = "";
  const bool mesh = fileName && RUGetFileType(fileName) == RFT_RAV &&
                    RUGetNamedTokenFolder(named, fileName, worldFolder);
  if (mesh) RUSetTokenFolder(fileName, named);
  const char* folder = mesh ? named : worldFolder;
  // A world's mesh keeps its tokens on disk (readers expand them, VBDeRelativize); only a copy
  // in the menu temporary folder is written out expanded.
  return corekit::RewriteRAVSources(
      fileName,
      [](char* source, void* dir) {
        const char* folder = static_cast<const char*>(dir);
        if (!RUSubstitute4Variable(source, RU_TOKEN_WORLDDIR, folder)) return 0;
        RUDeRelativiseANB(source, RU_TOKEN_WORLDDIR, folder);
        return 1;
      },
      const_cast<char*>(folder), corekit::IsReMappedCopy(fileName));
}
