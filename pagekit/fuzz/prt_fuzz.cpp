// Feeds arbitrary bytes to the presentation file reader; what it reads is written and must read
// back the same (every value the reader keeps fits in a line the writer makes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>

#include "pagekit/pagekit.h"
#include "prtstream.h"

namespace {

// The reader leaves a text alone when the file has no line for it, so the empty start values make
// the later comparison defined.
struct Presentation {
  std::list<CPagekit> slides;
  char version[PK_VERSION_SIZE] = "";
  char title[PK_TEXT_SIZE] = "";
  char text[PK_TEXT_SIZE] = "";
  char fourth[PK_TEXT_SIZE] = "";
  bool read = false;

  void Read(const void* data, size_t size) {
    FILE* f = fmemopen(const_cast<void*>(data), size, "rb");
    if (!f) std::abort();
    read = pagekit::ReadPresentation(f, &slides, version, title, text, fourth);
    std::fclose(f);
  }
};

// Compares through the getters because operator== looks at the two numbers and not at the texts.
// The buffers have the size of the largest field, so they serve all four.
bool SameSlide(const CPagekit& a, const CPagekit& b) {
  int an = 0, bn = 0, af = 0, bf = 0;
  a.SLGetSlideNumber(&an);
  b.SLGetSlideNumber(&bn);
  a.SLGetFrameNumber(&af);
  b.SLGetFrameNumber(&bf);
  char at[PK_PICTURE_SIZE], bt[PK_PICTURE_SIZE];
  bool same = an == bn && af == bf;
  a.SLGetHoverText(at), b.SLGetHoverText(bt), same = same && std::strcmp(at, bt) == 0;
  a.SLGetPictureText(at), b.SLGetPictureText(bt), same = same && std::strcmp(at, bt) == 0;
  a.SLGetBitmap(at), b.SLGetBitmap(bt), same = same && std::strcmp(at, bt) == 0;
  a.SLGetgoToList(at), b.SLGetgoToList(bt), same = same && std::strcmp(at, bt) == 0;
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  Presentation first;
  first.Read(data, size);
  if (!first.read) return 0;

  char* written = nullptr;
  size_t length = 0;
  // The longest slide text the reader keeps is 259 characters, so its line is "[PTX][259]" plus
  // the text, 269 characters, well under the reader's 1023.
  FILE* out = open_memstream(&written, &length);
  if (!out || !pagekit::WritePresentation(out, &first.slides, first.version, first.title,
                                          first.text, first.fourth))
    std::abort();
  // Closing brings written and length up to date; the buffer then belongs to the caller, who frees
  // it.
  std::fclose(out);

  Presentation second;
  second.Read(written, length);
  std::free(written);
  // The sizes are compared first, so the loop below can walk both lists and test the end of one.
  if (!second.read || second.slides.size() != first.slides.size() ||
      std::strcmp(first.version, second.version) != 0 || std::strcmp(first.title, second.title) != 0 ||
      std::strcmp(first.text, second.text) != 0 || std::strcmp(first.fourth, second.fourth) != 0)
    std::abort();
  for (auto a = first.slides.begin(), b = second.slides.begin(); a != first.slides.end(); ++a, ++b)
    if (!SameSlide(*a, *b)) std::abort();
  return 0;
}
