#include <cstring>
#include <new>
#include <string>

#include "corekit/linereader.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "pagekit/pagekit.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "prtstream.h"

namespace {

// The longest line the reader looks at; the rest of a longer line is dropped, so that the tail
// of a long text is never taken for a line of its own.
constexpr size_t kLineChars = 1023;
// The longest value the reader keeps of any slide text or number.
constexpr int kValueChars = PK_TEXT_SIZE - 1;

enum class Tag { PBX, WLT, WTX, FRM, MRF, SID, HID, HOV, PTX, BIT, GOT, MTH, None };

// Checked in this order; a line counts for the first tag it begins with.
constexpr struct {
  const char* text;
  Tag tag;
} kTags[] = {{"[PBX]", Tag::PBX}, {"[WLT]", Tag::WLT}, {"[WTX]", Tag::WTX}, {"[FRM]", Tag::FRM},
             {"[MRF]", Tag::MRF}, {"[SID]", Tag::SID}, {"[HID]", Tag::HID}, {"[HOV]", Tag::HOV},
             {"[PTX]", Tag::PTX}, {"[BIT]", Tag::BIT}, {"[GOT]", Tag::GOT}, {"[MTH]", Tag::MTH}};

// The value of the line's segment, cut to max characters; empty when the segment is malformed.
void Value(const char* tag, const std::string& line, char* out, int max) {
  if (!RUExtractField(tag, line.c_str(), out, max)) out[0] = '\0';
}

bool WriteLine(FILE* file, const char* text, size_t len) {
  return std::fwrite(text, 1, len, file) == len && std::fputs("\r\n", file) >= 0;
}

bool WriteText(FILE* file, const char* tag, const char* value) {
  if (!value) value = "";
  // Tag, bracketed length and value: the caller's texts have no set length.
  std::string segment(std::strlen(tag) + std::strlen(value) + 24, '\0');
  int written = 0;
  RUMkLineSegment(segment.data(), tag, value, &written);
  return WriteLine(file, segment.data(), static_cast<size_t>(written));
}

bool WriteNumber(FILE* file, const char* tag, int value) {
  char segment[48];
  int written = 0;
  RUMkNumSegment(segment, tag, value, &written);
  return WriteLine(file, segment, static_cast<size_t>(written));
}

}  // namespace

namespace pagekit {

bool ReadPresentation(FILE* file, std::list<CPagekit>* slides, char* version, char* title,
                      char* text, char* fourth) {
  CPagekit slide;
  slide.SLInitialise();
  bool known = false;
  bool kept = true;
  char value[kValueChars + 1];
  std::string line;
  line.reserve(kLineChars);
  while (kept && corekit::ReadTextLine(file, line, {kLineChars, corekit::LongLine::Drop})) {
    Tag tag = Tag::None;
    const char* name = nullptr;
    for (const auto& t : kTags) {
      if (line.compare(0, 5, t.text) == 0) {
        tag = t.tag;
        name = t.text;
        break;
      }
    }
    if (tag == Tag::None) continue;
    known = true;
    switch (tag) {
      case Tag::PBX: Value(name, line, version, PK_VERSION_SIZE - 1); break;
      case Tag::WLT: Value(name, line, title, PK_TEXT_SIZE - 1); break;
      case Tag::WTX: Value(name, line, text, PK_TEXT_SIZE - 1); break;
      case Tag::MTH: Value(name, line, fourth, PK_TEXT_SIZE - 1); break;
      case Tag::SID:
      case Tag::HID: {
        int number = 0;
        Value(name, line, value, kValueChars);
        RUSafeATOI(value, &number);  // no digits read as 0
        if (tag == Tag::SID) slide.SLSetSlideNumber(number);
        else slide.SLSetFrameNumber(number);
        break;
      }
      case Tag::HOV: Value(name, line, value, kValueChars); slide.SLSetHoverText(value); break;
      case Tag::PTX: Value(name, line, value, kValueChars); slide.SLSetPictureText(value); break;
      case Tag::BIT: Value(name, line, value, kValueChars); slide.SLSetBitmap(value); break;
      case Tag::GOT: Value(name, line, value, kValueChars); slide.SLSetGoToList(value); break;
      case Tag::MRF:
        // A file is outside input: a slide that cannot be stored ends the reading, not the program.
        try {
          slides->push_back(slide);
        } catch (const std::bad_alloc&) {
          kept = false;
        }
        slide.SLInitialise();  // the slide number carries over
        break;
      case Tag::FRM:
      case Tag::None: break;
    }
  }
  return known && kept;
}

bool WritePresentation(FILE* file, const std::list<CPagekit>* slides, const char* version,
                       const char* title, const char* text, const char* fourth) {
  bool ok = WriteText(file, "[PBX]", version) && WriteText(file, "[WLT]", title) &&
            WriteText(file, "[WTX]", text) && WriteText(file, "[MTH]", fourth);
  if (!slides) return ok;
  for (auto it = slides->begin(); ok && it != slides->end(); ++it) {
    int slideNumber = 0;
    int frameNumber = 0;
    char hover[PK_HOVER_SIZE];
    char picture[PK_PICTURE_SIZE];
    char bitmap[PK_BITMAP_SIZE];
    char goToList[PK_GOTO_SIZE];
    it->SLGetSlideNumber(&slideNumber);
    it->SLGetFrameNumber(&frameNumber);
    it->SLGetHoverText(hover);
    it->SLGetPictureText(picture);
    it->SLGetBitmap(bitmap);
    it->SLGetgoToList(goToList);
    ok = WriteLine(file, "[FRM]", 5) && WriteNumber(file, "[SID]", slideNumber) &&
         WriteNumber(file, "[HID]", frameNumber) && WriteText(file, "[HOV]", hover) &&
         WriteText(file, "[PTX]", picture) && WriteText(file, "[BIT]", bitmap) &&
         WriteText(file, "[GOT]", goToList) && WriteLine(file, "[MRF]", 5);
  }
  return ok;
}

}  // namespace pagekit

bool LXWritePresentationToFile(const char* path, std::list<CPagekit>* slides, const char* version,
                               const char* title, const char* text, const char* fourth) {
  if (!path || !path[0]) return false;
  platform::sys::ReplaceFile out;
  if (!out.Open(path, false)) return false;
  // A presentation that could not be written whole never replaces the file.
  return pagekit::WritePresentation(out.File(), slides, version, title, text, fourth) &&
         out.Commit();
}

bool LXReadPresentationFromFile(const char* path, std::list<CPagekit>* slides, char* version,
                                char* title, char* text, char* fourth) {
  if (!path || !path[0] || !slides || !version || !title || !text || !fourth) return false;
  FILE* file = platform::sys::OpenRegularFile(path);
  if (!file) return false;
  bool result = pagekit::ReadPresentation(file, slides, version, title, text, fourth);
  std::fclose(file);
  return result;
}
