#include <gtest/gtest.h>

#include <cstdlib>

#include "picturekit/texturelist.h"
#include "corekit/comptext.h"

namespace {

CPicturekitList* NewEntry(const char* texture, unsigned number) {
  auto* e = new CPicturekitList;
  EXPECT_EQ(e->ILInitialise(), 1);
  CRCompText d;
  d.CTInitialise();
  d.CTSetSource(texture);
  d.CTSetTexture(texture);
  e->ILUpdateReferences(nullptr, &d);
  e->ILSetTextureNumber(number);
  return e;
}

}  // namespace

TEST(TextureList, AddFindDelete) {
  CPicturekitChain head;
  CPicturekitList* found = reinterpret_cast<CPicturekitList*>(1);
  CRCompText wanted;
  wanted.CTInitialise();
  wanted.CTSetTexture("C:\\Media\\Wall.BMP");
  EXPECT_EQ(GILFindTexture(&head, &wanted, &found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(GILDeleteAllTextures(&head), 0);
  EXPECT_EQ(static_cast<CPicturekitList*>(head), nullptr);

  CPicturekitList* a = NewEntry("floor.bmp", 1);
  CPicturekitList* b = NewEntry("c:/media/wall.bmp", 2);
  CPicturekitList* c = NewEntry("sky.bmp", 3);
  GILAddTexture(&head, a);
  GILAddTexture(&head, b);
  GILAddTexture(&head, c);

  // Another surface showing the same picture (another source, the name in another form) finds
  // the loaded entry.
  wanted.CTSetSource("elsewhere.bmp");
  ASSERT_EQ(GILFindTexture(&head, &wanted, &found), 1);
  EXPECT_EQ(found, b);
  EXPECT_EQ(GILFindTexture(&head, &wanted), 1);
  wanted.CTSetIsSkyFace(1);  // same name, other properties
  EXPECT_EQ(GILFindTexture(&head, &wanted), 0);

  // Deleting the first entry moves the head on; an entry not in the list is left alone.
  ASSERT_EQ(GILDeleteTexture(&head, a), 1);
  EXPECT_EQ(static_cast<CPicturekitList*>(head), b);
  CPicturekitList* stranger = NewEntry("other.bmp", 4);
  EXPECT_EQ(GILDeleteTexture(&head, stranger), 0);
  unsigned number = 0;
  EXPECT_EQ(stranger->ILGetTextureNumber(&number), 1);
  EXPECT_EQ(number, 4u);
  delete stranger;
  ASSERT_EQ(GILDeleteTexture(&head, c), 1);
  EXPECT_EQ(b->next, nullptr);
  // After the last entry went, a new one follows the one before it; a second entry of the same
  // picture is found only after the first.
  CPicturekitList* d = NewEntry("C:\\MEDIA\\WALL.bmp", 5);
  GILAddTexture(&head, d);
  EXPECT_EQ(b->next, d);
  wanted.CTSetIsSkyFace(0);
  ASSERT_EQ(GILFindTexture(&head, &wanted, &found), 1);
  EXPECT_EQ(found, b);
  ASSERT_EQ(GILDeleteTexture(&head, b), 1);
  ASSERT_EQ(GILFindTexture(&head, &wanted, &found), 1);
  EXPECT_EQ(found, d);
  EXPECT_EQ(GILDeleteAllTextures(&head), 1);
  EXPECT_EQ(static_cast<CPicturekitList*>(head), nullptr);
  EXPECT_EQ(GILFindTexture(&head, &wanted), 0);
}

TEST(TextureList, EntryFields) {
  CPicturekitList entry;
  ASSERT_EQ(entry.ILInitialise(), 1);
  unsigned number = 9;
  EXPECT_EQ(entry.ILGetTextureNumber(&number), 0);
  EXPECT_EQ(number, 9u);
  EXPECT_EQ(entry.ILFreeAllDXImage(), 1);  // nothing to free

  // An image that failed to load is freed with its blocks before it was ever recorded.
  entry.image = static_cast<D3DRMIMAGE*>(std::calloc(1, sizeof(D3DRMIMAGE)));
  entry.image->buffer1 = std::malloc(16);
  entry.image->palette = static_cast<D3DRMPALETTEENTRY*>(std::malloc(16));
  EXPECT_EQ(entry.ILFreeAllDXImage(), 1);
  EXPECT_EQ(entry.image, nullptr);

  // Recording takes the image's blocks over, and the entry frees them.
  entry.image = static_cast<D3DRMIMAGE*>(std::calloc(1, sizeof(D3DRMIMAGE)));
  entry.image->buffer1 = std::malloc(16);
  entry.next = &entry;
  CRCompText d;
  d.CTInitialise();
  ASSERT_EQ(entry.ILUpdateReferences(nullptr, &d), 1);
  EXPECT_EQ(entry.pixelBlock, entry.image->buffer1);
  EXPECT_EQ(entry.next, nullptr);
}

// A stream plug-in's frames stay the plug-in's: the entry frees only the image record, both
// before and after recording it. (Freeing the static blocks here would abort the allocator.)
TEST(TextureList, StreamBlocksStayWithThePlugin) {
  static uint8_t frame[64];
  static D3DRMPALETTEENTRY palette[4];
  CRCompText stream;
  stream.CTInitialise();
  stream.CTSetSource("film_rsi.dll");
  stream.CTSetIsStreamInterface(1);
  auto makeEntry = [&] {
    auto* entry = new CPicturekitList;
    EXPECT_EQ(entry->ILInitialise(), 1);
    entry->image = static_cast<D3DRMIMAGE*>(std::calloc(1, sizeof(D3DRMIMAGE)));
    entry->image->buffer1 = frame;
    entry->image->palette = palette;
    entry->ILUpdateReferences(nullptr, &stream);
    return entry;
  };
  CPicturekitList* unrecorded = makeEntry();
  EXPECT_EQ(unrecorded->ILFreeAllDXImage(), 1);
  EXPECT_EQ(unrecorded->image, nullptr);
  delete unrecorded;
  delete makeEntry();

  // The stream flag on a file that is no stream plug-in makes no stream texture.
  CRCompText notStream = stream;
  notStream.CTSetSource("film.dll");
  auto* entry = new CPicturekitList;
  ASSERT_EQ(entry->ILInitialise(), 1);
  entry->image = static_cast<D3DRMIMAGE*>(std::calloc(1, sizeof(D3DRMIMAGE)));
  entry->image->buffer1 = std::malloc(8);
  entry->ILUpdateReferences(nullptr, &notStream);
  delete entry;  // frees the pixel block with the record
}
