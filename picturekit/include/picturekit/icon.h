// CRmIcon: the icon loader. It turns an icon into a texture image: from an icon file (".ico") or
// from the icon resources of a program or library, 32- or 64-bit (PE) or 16-bit (NE). It picks
// the best image of the icon by size and colour depth, gives the pixels its mask hides one
// colour (white where the colour table has it), and converts the result as the bitmap loader
// converts a BMP picture. For the icon pickers it also hands out every icon a file offers, one by
// one, as decoded pictures (PKIcon).
//
// Icon index text (a surface's icon index; the pickers make it from a position):
//   "N" (not beginning with "-"; empty or not a number: 0)  the group at position N
//   "-N" (N not 0)                                         the group with id N; a group that
//                                                          has a name instead is taken when met
//   "-" alone, or followed by 0 or by no number            the first group
// Positions count the groups in the order the program stores them: named groups, then numbered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corekit/d3dtypes.h"
#include "corekit/errorslot.h"
#include "picturekit/imagebase.h"

enum { RI_COMMENT_SIZE = 264, RI_FILE_NAME_SIZE = 260 };

// An icon as the pickers show it: width x height pixels of red, green, blue and alpha bytes
// (alpha not premultiplied), top row first. The caller owns it and frees it with PKDestroyIcon.
struct PKIcon {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};
void PKDestroyIcon(PKIcon* icon);

namespace picturekit {
class ByteSource;
class PeResources;
struct IconEntry;
}  // namespace picturekit

// The name of an icon group: an integer id, or a name (id -1).
struct RIGroupName {
  int id = -1;
  std::string name;  // UTF-8
};

// The program file an enumeration works on.
struct EXEDLLICONINFO {
  std::string file;
  std::unique_ptr<picturekit::ByteSource> source;
  std::unique_ptr<picturekit::PeResources> module;
};

class CRmIcon : public CPicturekit {
 public:
  CRmIcon();
  ~CRmIcon();

  // Keeps the owner's instance and window, the depth of the owner's pictures (32 for textures,
  // 8 for pickers) and the largest texture side (under forced resolution); 1.
  int RIInitialise(void* instance, void* window, int colourBits, int bitmapResolution);
  int RISetError(int error);
  int RIGetError(int* out) const;  // 0 while the error id is 5 (none)
  int RISetComment(const char* text);
  int RIGetComment(char* out) const;  // 0 while the comment is empty; out holds RI_COMMENT_SIZE bytes
  int RISetBitmapResolution(int resolution);
  int RIGetBitmapResolution(int* out) const;

  // The best image of an icon file into the caller's record (rows bottom-up; the pixel block and
  // the palette pass to the caller). 1 on success; 0 with an error id, the record untouched.
  int RILoadICOIconIntoDX(D3DRMIMAGE* image, const char* file);
  // The best image of the icon group the index text chooses in a program or library; a file that
  // is no 32- or 64-bit program is read as a 16-bit one (its icon images counted one by one).
  // The comment names the file.
  int RILoadEXEIconIntoDX(D3DRMIMAGE* image, const char* file, const char* iconIndex);

  // Icon groups of a 32- or 64-bit program, one picture each, in position order.
  int RIOpen32DLLIcon(const char* file);
  PKIcon* RIGetFirst32DLLIcon();
  PKIcon* RIGetNext32DLLIcon();
  int RIClose32DLLIcon();
  // The first icon of an icon file, program or library; null with 5046 when the file holds no
  // icons of any kind we read, null without an id when it could but has none.
  PKIcon* RIGetIcoIcon(const char* file);
  // Icon images of a 16-bit program (16 and 256 colours), one picture each.
  int RIOpen16DLLIcon(const char* file);
  PKIcon* RIGetFirst16DLLIcon();
  PKIcon* RIGetNext16DLLIcon();
  int RIClose16DLLIcon();

 protected:
  // The name or id of the group at a position of an open program; 0 with 5051 when none.
  int RIFind32IconName(EXEDLLICONINFO* info, int position, RIGroupName* out);

  // The loads on bytes already in hand.
  int LoadIcoFrom(const picturekit::ByteSource& source, D3DRMIMAGE* image);
  int LoadExeFrom(const picturekit::ByteSource& source, D3DRMIMAGE* image, const char* iconIndex);
  int Load16From(const picturekit::ByteSource& source, D3DRMIMAGE* image, const char* iconIndex);
  PKIcon* Icon16From(const picturekit::ByteSource& source, int position);
  PKIcon* IconOfGroup(const picturekit::PeResources& module, int group);

 private:
  void Reset();
  int Fail(int id);
  void ReleaseModule();
  // The choice among an icon's images: the largest square class of 64, 32, 16 and 8 pixels
  // present, in it the deepest image (the first of equally deep ones); with none, the last image.
  void Offer(int index, int width, int height, int depth);
  // Offers an image to the choice, keeping it in *chosen when taken; images no stage can turn
  // into pixels are passed over, the first such refusal kept in *refusal.
  void OfferEntry(int index, picturekit::IconEntry& entry, picturekit::IconEntry* chosen,
                  int* refusal);
  // Turns the chosen image into the caller's texture record.
  int LoadEntry(D3DRMIMAGE* image, const picturekit::IconEntry& entry);
  int PrepareEntry(const picturekit::IconEntry& entry, uint8_t** pixels, PALETTEENTRY** palette);
  int Convert(uint8_t** pixels, PALETTEENTRY** palette);

  void* instance = nullptr;
  void* window = nullptr;
  int textureSide = 32;
  int colourBits = 0;
  int bitmapResolution = 0;
  int enumIndex = -1;
  EXEDLLICONINFO programInfo;
  char file16[RI_FILE_NAME_SIZE + 1] = {};
  D3DRMIMAGE image = {};
  int pickClass = -1, pickIndex = -1;
  int best64 = -1, best32 = -1, best16 = -1, best8 = -1;
  corekit::ErrorSlot slot{"", RI_COMMENT_SIZE - 1};
};
