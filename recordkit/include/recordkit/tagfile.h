// Tag files: world files (".rwq"), item and group files (".riq") and request files. A file is a
// run of blocks, one per record: [WORL] ... [LROW] for a world, [SECT] ... [TCES] for a room,
// [ITEM] ... [METI] for an item; inside a block the record's fields are tagged segments packed
// into lines. Lines are written with CR LF and read with CR LF or LF.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "corekit/errorids.h"

#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/worldprop.h"

// Error ids of the property library (5: none, or a read stopped by a callback).
enum {
  FF_ERR_ROOM_LOAD = corekit::kErrRoomLoad,             // 5000
  FF_ERR_ROOM_SAVE = corekit::kErrRoomSave,             // 5001
  FF_ERR_ITEM_LOAD = corekit::kErrItemLoad,             // 5002
  FF_ERR_ITEM_SAVE = corekit::kErrItemSave,             // 5003
  FF_ERR_READING = corekit::kErrTagReading,             // 5006
  FF_ERR_NO_LENGTH_END = corekit::kErrTagNoLengthEnd,   // 5011
  FF_ERR_BAD_LENGTH = corekit::kErrTagBadLength,        // 5012
  FF_ERR_NO_LENGTH = corekit::kErrTagNoLength,          // 5013
  FF_ERR_UNKNOWN_TAG = corekit::kErrTagUnknown,         // 5014
  FF_ERR_WORLD_LOAD = corekit::kErrWorldLoad,           // 5053
  FF_ERR_WORLD_SAVE = corekit::kErrWorldSave,           // 5054
};

// Reading modes: the first block of one kind, or every block through the callbacks.
enum { FF_MODE_WORLD = 0, FF_MODE_ROOM = 1, FF_MODE_ITEM = 2, FF_MODE_ALL = 3 };

typedef int (*FFWorldCallback)(CWorldProp* world);
typedef int (*FFRoomCallback)(CRoomProp* room);
typedef int (*FFItemCallback)(CItemProp* item);

// Read the first block of the kind from a file into a record the caller has initialised.
int FFLoadWorldProp(const char* path, CWorldProp* world);
int FFLoadRoomProp(const char* path, CRoomProp* room);
int FFLoadItemProp(const char* path, CItemProp* item);

// Append one block to a file, creating it when missing. The file is replaced as a whole (a new
// copy is written and renamed over it), so a failed save leaves it as it was.
int FFSaveWorldProp(const char* path, CWorldProp* world);
int FFSaveRoomProp(const char* path, CRoomProp* room);
int FFSaveItemProp(const char* path, CItemProp* item);

// Write one block to an open file; 0 when the file reports a write error.
int FFWriteWorldProp(FILE* file, CWorldProp* world);
int FFWriteRoomProp(FILE* file, CRoomProp* room);
int FFWriteItemProp(FILE* file, CItemProp* item);
// The bytes FFWriteRoomProp and FFWriteItemProp write for the record, counted without making its
// text (0 for none).
std::uint64_t FFRoomPropBytes(const CRoomProp* room);
std::uint64_t FFItemPropBytes(const CItemProp* item);

// Reads blocks from an open file. Records and callbacks may be null. In FF_MODE_ALL each finished
// block goes to the callback of its kind, which returns 1 to go on; then its record is terminated
// and initialised again, as is, after the first block, every given record (the others stay as the
// read left them, initialised). 1 when at least one block was read and no callback refused;
// in FF_MODE_ALL a file that ends inside a block fails with FF_ERR_READING.
int FFReadTagFile(FILE* file, CWorldProp* world, FFWorldCallback worldCallback, CRoomProp* room,
                  FFRoomCallback roomCallback, CItemProp* item, FFItemCallback itemCallback,
                  int mode);
int FFReadTagFile(FILE* file, CRoomProp* room, FFRoomCallback roomCallback, CItemProp* item,
                  FFItemCallback itemCallback, int mode);

namespace recordkit {

// The reader's own form of FFReadTagFile: each callback gets the caller's context first, so that a
// reader of whole files (the world normaliser) keeps what it gathers in its own object.
struct TagFileCallbacks {
  void* context = nullptr;
  int (*world)(void* context, CWorldProp* world) = nullptr;
  int (*room)(void* context, CRoomProp* room) = nullptr;
  int (*item)(void* context, CItemProp* item) = nullptr;
};

// What a read of every block (FF_MODE_ALL) passed over or missed, for a reader that must not take
// a damaged file for a smaller one. A line outside a block that holds a block's tag or a field's
// segment (an opener the reader did not take: one after a stray byte, or in lower case) was passed
// over, as was a line inside a block that begins with a block's tag other than its closer, or whose
// fields a failed segment dropped (a stray or lost byte at its start), or a segment whose length
// runs past the line's end took, and any line that holds a tag after a NUL or a CR, or after its
// opener or closer; text without a tag, and a world tag not known here alone, are no damage. The
// world block's [ICN] says how many items the file holds: items fewer or more than a count it
// states are damage. A record held in part is damage too: a go-to marker that its [MKE] does not
// close, and, in a file whose world block states the writer's build (480 or later, which writes
// every field of every record), a record without one of its fields (a line of it lost), or with a
// field its head says is not written (the head lost). Whatever the build, a number field that
// holds anything but one number (bytes after it, or nothing), a world record that holds fields
// only builds that state their build write ([UBR], [UBF], [WDM], [PRY]) but no [UBS], and, in a
// world file, an item whose [IPS] names no room read before it (its room's block lost), are damage.
struct TagFileDamage {
  // Set by the caller, kept by the read: the file is a world file, which opens with its world
  // record and holds no item before its first room. A record before them is damage, and is not
  // handed to a callback.
  bool worldFile = false;
  int skippedLines = 0;      // lines of records passed over
  int firstSkippedLine = 0;  // the first of them, counted from 1
  int partRecords = 0;       // records held in part or out of place
  std::string firstPart;     // the first of them, in words: "the item at line 80 lacks [XCO]"
  int itemsStated = 0;       // the first world block's [ICN]; 0 when it says nothing (or no world record was given)
  int rooms = 0;             // room blocks read
  int items = 0;             // item blocks read
  // The first text value longer than its field holds: its tag ("[RNA]") and the most characters its
  // field holds. The field kept what it holds of it, or nothing past the longest value the reader
  // takes (which drops the rest of its line). No damage by itself: the caller judges whether a
  // record holding a text in part will do.
  const char* longTextTag = nullptr;
  std::size_t longTextMost = 0;
  // Items fewer than stated were lost; more were put in by something other than the writer.
  bool Damaged() const {
    return skippedLines > 0 || partRecords > 0 || (itemsStated > 0 && items != itemsStated);
  }
};

// What a damaged read missed, in words: "6 of its lines could not be read (the first is line
// 58); 1 of its 37 items could not be read", or "it holds 38 items where it states 37". Empty when
// nothing was missed.
std::string DamageCause(const TagFileDamage& damage);

int ReadTagFile(FILE* file, CWorldProp* world, CRoomProp* room, CItemProp* item,
                const TagFileCallbacks& callbacks, int mode, TagFileDamage* damage = nullptr);

// FFLoadRoomProp and FFLoadItemProp with what the read passed over or missed (see ReadTagFile).
int LoadRoomProp(const char* path, CRoomProp* room, TagFileDamage* damage);
int LoadItemProp(const char* path, CItemProp* item, TagFileDamage* damage);

}  // namespace recordkit

// Deciphers every line read from then on with this key (the text cipher); an empty key switches
// deciphering off. Each read starts the cipher afresh, so every file deciphers on its own.
int FFDecryptOnRead(const char* key);

int FFSetError(unsigned int id);
int FFGetError(unsigned int* id);
int FFSetComment(const char* text);
int FFGetComment(char* out);  // 0 when the comment is empty
