#include "recordkit/tagfile.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corekit/contentbounds.h"
#include "corekit/errorslot.h"
#include "corekit/linereader.h"
#include "corekit/segments.h"
#include "corekit/tagfields.h"
#include "corekit/textcipher.h"
#include "corekit/texthelp.h"
#include "corekit/vectormath.h"
#include "fieldtables.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"

using corekit::TagField;
using recordkit::FieldTable;

namespace {

constexpr int kMaxValueLength = 265;
constexpr const char* kNewline = "\r\n";
static_assert(std::char_traits<char>::length(kNewline) == recordkit::kLineBreakBytes);
constexpr size_t kMaxKey = 263;

enum class Kind { World, Room, Item };

struct BlockKind {
  const char* opener;
  const char* closer;
};
constexpr BlockKind kBlocks[] = {
    {"[WORL]", "[LROW]"},
    {"[SECT]", "[TCES]"},
    {"[ITEM]", "[METI]"},
};

const BlockKind& BlockOf(Kind kind) { return kBlocks[static_cast<int>(kind)]; }

// The bytes of a block's opening and closing lines, each between line breaks.
std::uint64_t FramingBytes(Kind kind) {
  return 4 * recordkit::kLineBreakBytes + std::strlen(BlockOf(kind).opener) + std::strlen(BlockOf(kind).closer);
}

struct LibraryState {
  // The last error starts at 0, not at "no error", and is reported whatever it holds.
  corekit::ErrorSlot slot{"Talvo property library", RU_MAX_PATH, 0};
  char key[kMaxKey + 1] = "";
  bool decipher = false;  // a key is set and the cipher took it
  tagMarkerItem marker;   // the marker being read, kept from one marker and one read to the next
  LibraryState() {
    CRMarkerList defaults;
    defaults.MLInitMarker(&marker);
  }
};

LibraryState& State() {
  static LibraryState state;
  return state;
}

// Lookup of each record's tags, built once.
struct Indexes {
  corekit::TagIndex item{recordkit::ItemFields().fields, recordkit::ItemFields().count};
  corekit::TagIndex room{recordkit::RoomFields().fields, recordkit::RoomFields().count};
  corekit::TagIndex world{recordkit::WorldFields().fields, recordkit::WorldFields().count};
  corekit::TagIndex marker{MarkerFields(), MarkerCount()};

  static const TagField* MarkerFields() {
    size_t n = 0;
    return RUMarkerFields(&n);
  }
  static size_t MarkerCount() {
    size_t n = 0;
    RUMarkerFields(&n);
    return n;
  }
};

const Indexes& Index() {
  static const Indexes indexes;
  return indexes;
}

// ---------------------------------------------------------------------------------------------
// Writing

// Packs segments into lines as recordkit::LinePacking counts them. A block is gathered in one buffer
// that every block written on the thread takes in turn (a block is written whole before the next),
// so that writing one allocates nothing. Without a file it writes nothing and counts the bytes it
// would write: the fields' segments are then only measured.
class BlockWriter {
 public:
  BlockWriter(FILE* file, Kind kind) : file(file), kind(kind) {
    text.clear();
    text += kNewline;
    text += BlockOf(kind).opener;
    text += kNewline;
  }

  void Segment(const char* segment, int len) {
    Place(len);
    text.append(segment, static_cast<size_t>(len));
  }

  // A table's segments of these lengths counted in their places, not made (corekit::
  // FieldSegmentLengths: 0 a field not written, -1 the floor's corners). The line and the count
  // are kept at hand through the run of measured segments.
  void MeasuredFields(const int* lengths, size_t fields, const CRGenList* vertices) {
    recordkit::LinePacking packed(count);
    for (size_t i = 0; i < fields; ++i) {
      const int len = lengths[i];
      if (len > 0) {
        packed.Add(len);
      } else if (len < 0) {
        Measured(packed);
        FloorVertices(vertices);
        packed = recordkit::LinePacking(count);
      }
    }
    Measured(packed);
  }

  void Fields(const FieldTable& table, const void* record, const CRGenList* vertices) {
    char segment[corekit::kMaxFieldSegment + 1];
    for (size_t i = 0; i < table.count; ++i) {
      const TagField& f = table.fields[i];
      if (f.type == corekit::FieldType::Custom) {
        FloorVertices(vertices);
      } else if (corekit::IsFieldWritten(f, record)) {
        Segment(segment, corekit::MakeFieldSegment(f, record, segment));
      }
    }
  }

  // Writes what is gathered, so that others may write to the file in between.
  bool Flush() {
    bytes += text.size();
    bool ok = !file || std::fwrite(text.data(), 1, text.size(), file) == text.size();
    text.clear();
    return ok;
  }

  bool Finish() {
    text += kNewline;
    text += BlockOf(kind).closer;
    text += kNewline;
    bool ok = Flush();
    return !file || (std::fflush(file) == 0 && ok && !std::ferror(file));
  }

  // The bytes of the block so far (once flushed, all of them).
  std::uint64_t Bytes() const { return bytes; }

 private:
  // Segments packed without being made: their bytes, and the line they leave.
  void Measured(const recordkit::LinePacking& packed) {
    count = packed.Line();
    bytes += packed.Bytes();
  }

  // Where a segment of len bytes goes: on the line, or on a new one when it would pass the line's bound.
  void Place(int len) {
    if (recordkit::LinePacking::StartsLine(count, len)) {
      text += kNewline;
      count = 0;
    }
    count += len;
  }

  void FloorVertices(const CRGenList* vertices) {
    if (!vertices) return;
    auto* list = const_cast<CRGenList*>(vertices);  // walking moves only the list's position
    char value[RU_MAX_PATH + 1];
    char segment[RU_MAX_PATH + 16];
    int n = 0;
    D3DVECTOR* v = nullptr;
    for (int more = list->GLFirst(&v); more; more = list->GLNext(&v)) {
      RUMkVertexSegment(value, v);
      RUMkLineSegment(segment, recordkit::kFloorVertexTag, value, &n);
      Segment(segment, n);
    }
  }

  static std::string& Buffer() {
    thread_local std::string buffer;
    return buffer;
  }

  FILE* file;
  Kind kind;
  std::string& text = Buffer();
  int count = 0;
  std::uint64_t bytes = 0;
};

int WriteBlock(FILE* file, Kind kind, const FieldTable& table, const void* record,
               const CRGenList* vertices, CRMarkerList* markers) {
  FFSetError(RU_NO_ERROR);
  if (!file || !record) return 0;
  BlockWriter writer(file, kind);
  writer.Fields(table, record, vertices);
  bool ok = true;
  if (markers) {
    ok = writer.Flush();
    ok = markers->MLSaveToFile(file) && ok;
  }
  return writer.Finish() && ok ? 1 : 0;
}

// Appends one block to the file at path by writing a new copy of the file and renaming it over.
template <class Write>
int SaveBlock(const char* path, unsigned int openError, Write write) {
  FFSetError(RU_NO_ERROR);
  platform::sys::ReplaceFile replacement;
  if (!path || !replacement.Open(path, true)) {
    FFSetError(openError);
    return 0;
  }
  if (!write(replacement.File()) || !replacement.Commit()) {
    FFSetError(openError);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Reading

struct Records {
  CWorldProp* world;
  CRoomProp* room;
  CItemProp* item;
  recordkit::TagFileCallbacks callbacks;
};

// The callback form: the plain callbacks ride as the context of the reader's own form.
struct PlainCallbacks {
  FFWorldCallback world;
  FFRoomCallback room;
  FFItemCallback item;
};

recordkit::TagFileCallbacks Bind(const PlainCallbacks& plain) {
  auto* context = const_cast<PlainCallbacks*>(&plain);
  recordkit::TagFileCallbacks bound{context, nullptr, nullptr, nullptr};
  if (plain.world) bound.world = [](void* c, CWorldProp* w) { return static_cast<PlainCallbacks*>(c)->world(w); };
  if (plain.room) bound.room = [](void* c, CRoomProp* r) { return static_cast<PlainCallbacks*>(c)->room(r); };
  if (plain.item) bound.item = [](void* c, CItemProp* i) { return static_cast<PlainCallbacks*>(c)->item(i); };
  return bound;
}

void ReadFloorVertex(CRoomProp* room, const char* value, size_t len) {
  char text[kMaxValueLength + 1];
  std::memcpy(text, value, len);
  text[len] = '\0';
  D3DVECTOR v = {0.0f, 0.0f, 0.0f};
  RUExtractVertexSegment(&v, text);  // missing numbers stay 0
  RUUpdateVertexList(&room->floorVertices, &v);
}

// One tagged segment's value, into the record of the block being read (dropped without one).
// Whether a number field took the value whole, when the store read it: 1 or 0; -1 when it did not.
int StoreValue(Kind kind, const TagField* field, const TagField* markerField, const Records& r,
               const char* tag, const char* value, size_t len) {
  LibraryState& state = State();
  switch (kind) {
    case Kind::Item:
      if (r.item && field) return corekit::ReadWholeFieldValue(*field, r.item, value, len) ? 1 : 0;
      break;
    case Kind::Room:
      if (!r.room || !field) break;
      if (field->type == corekit::FieldType::Custom) {
        ReadFloorVertex(r.room, value, len);
        break;
      }
      return corekit::ReadWholeFieldValue(*field, r.room, value, len) ? 1 : 0;
    case Kind::World:
      if (!r.world) break;
      if (field) return corekit::ReadWholeFieldValue(*field, r.world, value, len) ? 1 : 0;
      if (markerField) return corekit::ReadWholeFieldValue(*markerField, &state.marker, value, len) ? 1 : 0;
      if (r.world->markers) {
        if (std::strncmp(tag, RU_MARKER_OPEN, 5) == 0)
          r.world->markers->MLInitMarker(&state.marker);
        else
          r.world->markers->MLAddMarker(&state.marker);
      }
      break;
  }
  return -1;
}

// What a five-character group "[xxx]" is to a block of a kind: one of its fields, a marker's field
// or a marker's opener or closer (world blocks), or none.
struct TagClass {
  const TagField* field = nullptr;
  const TagField* markerField = nullptr;
  bool known = false;
};

TagClass Classify(Kind kind, const char* tag) {
  const Indexes& index = Index();
  TagClass c;
  switch (kind) {
    case Kind::Item:
      c.field = index.item.Find(tag);
      break;
    case Kind::Room:
      c.field = index.room.Find(tag);
      break;
    case Kind::World:
      c.field = index.world.Find(tag);
      if (!c.field) c.markerField = index.marker.Find(tag);
      break;
  }
  c.known = c.field || c.markerField ||
            (kind == Kind::World &&
             (std::strncmp(tag, RU_MARKER_OPEN, 5) == 0 || std::strncmp(tag, RU_MARKER_CLOSE, 5) == 0));
  return c;
}

// What a read that asks for damage sees of the records beyond their lines: the fields each block
// and each go-to marker held, whether a marker was closed, and whether a block stood in its place.
class RecordWatch {
 public:
  // world: the record the world block is read into, whose build says what wrote the file.
  RecordWatch(recordkit::TagFileDamage* damage, const CWorldProp* world) : damage(damage), current(world) {}

  // A block opens at line; false when it stands out of place in a world file (before the world
  // record, or an item before any room): it is damage, and goes to no callback.
  bool Opened(Kind kind, int line) {
    if (!damage) return true;
    opener = line;
    const recordkit::FieldTable table = TableOf(kind);
    blockFields = table.fields;
    seen.assign(table.count, false);
    const bool beforeWorld = kind != Kind::World && !worldSeen;
    const bool beforeRoom = kind == Kind::Item && worldSeen && !roomSeen;
    inPlace = !damage->worldFile || !(beforeWorld || beforeRoom);
    if (inPlace) return true;
    Part(Name(kind, line) + (beforeWorld ? " stands before the world's record" : " stands before any room"));
    return false;
  }

  // A segment of the block being read, with its tag's class and its value; whole: whether its
  // store took a number whole, -1 when it did not store one. A number field that holds anything
  // but a number (a cut that left bytes after it, or nothing) lost part of it.
  void Read(Kind kind, const TagClass& c, const char* tag, const char* value, size_t len, int line, int whole) {
    if (!damage) return;
    if (const TagField* f = c.field ? c.field : c.markerField;
        f && !(whole >= 0 ? whole == 1 : corekit::IsWholeFieldValue(*f, value, len))) {
      const std::string holder = c.field || !markerLine ? Name(kind, opener) : MarkerName(markerLine);
      Part(holder + " holds \"" + Shown(value, len) + "\" in " + f->tag + ", which is no number");
    }
    if (c.field) {
      seen[static_cast<size_t>(c.field - blockFields)] = true;
    } else if (c.markerField) {
      markerSeen[static_cast<size_t>(c.markerField - MarkerTable().fields)] = true;
    } else if (std::strncmp(tag, RU_MARKER_OPEN, 5) == 0) {
      MarkerUnclosed();
      markerLine = line;
      markerSeen.assign(MarkerTable().count, false);
    } else {  // the marker's closer
      if (markerLine && WritesEveryField()) Lacks(MarkerTable(), nullptr, markerSeen, [this] { return MarkerName(markerLine); });
      markerLine = 0;
      markerSeen.assign(MarkerTable().count, false);
    }
  }

  // A text value longer than its field holds (len: the value's length as its segment states it).
  void Text(const TagField& f, size_t len) {
    if (!damage || damage->longTextTag || f.type != corekit::FieldType::Text || len < f.width) return;
    damage->longTextTag = f.tag;
    damage->longTextMost = f.width - 1u;
  }

  // The block closes: a marker left open, or a field its writer always writes and the block lacks,
  // is damage.
  void Closed(Kind kind, const Records& r) {
    if (!damage) return;
    const void* record = kind == Kind::World ? static_cast<const void*>(r.world)
                         : kind == Kind::Room ? static_cast<const void*>(r.room)
                                              : static_cast<const void*>(r.item);
    if (kind == Kind::World) {
      MarkerUnclosed();
      if (!worldSeen) writerBuild = current && StatesWriterBuild(*current);
      BuildLost();
    }
    if (record && WritesEveryField()) Lacks(TableOf(kind), record, seen, [this, kind] { return Name(kind, opener); });
    if (kind == Kind::Room) {
      if (r.room) roomIds.push_back(r.room->roomIndex);
      roomIdsKnown = roomIdsKnown && r.room;
    }
    if (kind == Kind::Item && r.item && inPlace) RoomLost(*r.item);
    worldSeen = worldSeen || kind == Kind::World;
    roomSeen = roomSeen || kind == Kind::Room;
  }

 private:
  static recordkit::FieldTable TableOf(Kind kind) {
    switch (kind) {
      case Kind::World: return recordkit::WorldFields();
      case Kind::Room: return recordkit::RoomFields();
      case Kind::Item: return recordkit::ItemFields();
    }
    return recordkit::ItemFields();
  }
  static recordkit::FieldTable MarkerTable() {
    size_t n = 0;
    const TagField* fields = RUMarkerFields(&n);
    return {fields, n};
  }
  static std::string Name(Kind kind, int line) {
    if (kind == Kind::World) return "the world's record";
    return std::string(kind == Kind::Room ? "the room" : "the item") + " at line " + std::to_string(line);
  }
  static std::string MarkerName(int line) { return "the go-to marker at line " + std::to_string(line); }
  // A value as a message shows it: its start, control bytes as "?".
  static std::string Shown(const char* value, size_t len) {
    constexpr size_t kMostShown = 24;
    std::string shown(value, std::min(len, kMostShown));
    std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }, '?');
    return len > kMostShown ? shown + "..." : shown;
  }

  // The build's numbers are written together, and [WDM] and [PRY], the fields the world record
  // gained last, only by builds that state theirs: a record that holds one of them but no [UBS]
  // lost the line that held it, and is no older build's.
  void BuildLost() {
    const auto held = [this](const char* tag) {
      const TagField* f = Index().world.Find(tag);
      return f && seen[static_cast<size_t>(f - recordkit::WorldFields().fields)];
    };
    if (held("[UBS]")) return;
    for (const char* tag : {"[UBR]", "[UBF]", "[WDM]", "[PRY]"})
      if (held(tag)) {
        Part(Name(Kind::World, opener) + " holds " + tag + " but no [UBS]");
        return;
      }
  }

  // An item of a world file stands in the room its [IPS] names (-1: the room the load is in),
  // which a room block before it holds: one that names no such room lost its room's block, and
  // the load would put it into another room.
  void RoomLost(const CItemProp& item) {
    if (!damage->worldFile || !roomIdsKnown || item.roomIndex == -1) return;
    if (std::find(roomIds.begin(), roomIds.end(), item.roomIndex) != roomIds.end()) return;
    const std::string title = item.title[0] ? " \"" + Shown(item.title, std::strlen(item.title)) + "\"" : "";
    Part("the item" + title + " at line " + std::to_string(opener) + " names room " + std::to_string(item.roomIndex) +
         ", and no room before it has that id");
  }
  // The writer of the system's build, and every build since, writes every field of its records.
  static bool StatesWriterBuild(const CWorldProp& world) {
    int build = 0;
    return RUSafeATOI(world.build, &build) && build >= kWriterBuild;
  }
  bool WritesEveryField() const {
    return damage && (worldSeen ? writerBuild : current && StatesWriterBuild(*current));
  }

  // The first field the writer writes for the record (a conditional one only when its head says
  // so) that the block did not hold, or that it held though its head says it is not written (the
  // head's line lost, say). name: the record's name in words, made only for a fault.
  template <class Name>
  void Lacks(const recordkit::FieldTable& table, const void* record, const std::vector<char>& held, const Name& name) {
    for (size_t i = 0; i < table.count; ++i) {
      const TagField& f = table.fields[i];
      if (f.type == corekit::FieldType::Custom || !f.tag) continue;
      const bool written = !record || corekit::IsFieldWritten(f, record);
      if (written && !held[i]) {
        Part(name() + " lacks " + f.tag);
        return;
      }
      if (!written && held[i]) {
        const std::string head = HeadOf(table, f);
        Part(name() + " holds " + f.tag + (head == f.tag ? " at 0" : " while " + head + " is 0"));
        return;
      }
    }
  }

  // The tag of the field that says whether a conditional one is written.
  static std::string HeadOf(const recordkit::FieldTable& table, const TagField& conditional) {
    for (size_t i = 0; i < table.count; ++i)
      if (table.fields[i].tag && static_cast<int32_t>(table.fields[i].offset) == conditional.onlyIf)
        return table.fields[i].tag;
    return "its head";
  }

  void MarkerUnclosed() {
    if (markerLine) Part(MarkerName(markerLine) + " is not closed by its " + RU_MARKER_CLOSE);
    markerLine = 0;
  }

  void Part(const std::string& words) {
    if (!damage) return;
    if (damage->partRecords++ == 0) damage->firstPart = words;
  }

  static constexpr int kWriterBuild = 480;
  recordkit::TagFileDamage* damage;
  const CWorldProp* current;  // its build, inside the first world block, is the one read so far
  int opener = 0;
  const TagField* blockFields = nullptr;  // the table of the block being read
  std::vector<char> seen;  // of each field, whether the block held it
  int markerLine = 0;  // the open marker's [MKJ] line; 0 when none is open
  std::vector<char> markerSeen = std::vector<char>(MarkerTable().count, false);
  bool worldSeen = false;
  bool roomSeen = false;
  bool writerBuild = false;  // the first world block states the writer's build
  bool inPlace = true;       // the block being read stands where its kind belongs
  std::vector<int> roomIds;  // the [RIX] of each room block read, as the file gives it
  bool roomIdsKnown = true;  // every room block was read into a record
};

// The length a segment's "[" is followed by, as RUSafeATOI reads it (the line is terminated); a
// length of plain digits, the writer's, is read here, any length too long as kMaxValueLength + 1.
// *after: where the digits end, from where the length's "]" is looked for.
int SegmentLength(const char* text, const char** after) {
  *after = text;
  int n = 0;
  if (text[0] < '0' || text[0] > '9') {
    RUSafeATOI(text, &n);
    return n;
  }
  for (; **after >= '0' && **after <= '9'; ++*after) n = std::min(n * 10 + (**after - '0'), kMaxValueLength + 1);
  return n;
}

// Parses the segments of one line of a block; a bad segment sets its error and drops the rest.
// Returns where the line stopped being read: len, or the start of the segment that failed. A
// segment whose length runs past the line's end takes the rest of the line; *ranPast says so.
size_t ParseLine(Kind kind, const char* line, size_t len, const Records& r, RecordWatch& watch, int lineNumber,
                 bool* ranPast) {
  // A room's or an item's tags are its fields alone: looked up in place.
  const corekit::TagIndex* fields = kind == Kind::Item ? &Index().item : kind == Kind::Room ? &Index().room : nullptr;
  const char* end = line + len;
  size_t pos = 0;
  while (pos < len) {
    const char* tag = line + pos;
    const bool isGroup = len - pos >= 5 && tag[0] == '[' && tag[4] == ']';
    TagClass c;
    if (isGroup && fields) {
      c.field = fields->Find(tag);
      c.known = c.field;
    } else if (isGroup) {
      c = Classify(kind, tag);
    }
    // Rooms and items pass over tags they do not know; a world block accepts only its own.
    if (!c.known && !(isGroup && kind != Kind::World)) {
      FFSetError(FF_ERR_UNKNOWN_TAG);
      return pos;
    }
    if (len - pos < 6 || tag[5] != '[') {
      FFSetError(FF_ERR_NO_LENGTH);
      return pos;
    }
    const char* digitsEnd = nullptr;
    const int n = SegmentLength(tag + 6, &digitsEnd);
    if (const TagField* f = c.field ? c.field : c.markerField; f && n >= 0) watch.Text(*f, static_cast<size_t>(n));
    if (n < 0 || n > kMaxValueLength) {
      FFSetError(FF_ERR_BAD_LENGTH);
      return pos;
    }
    const char* close = digitsEnd < end && *digitsEnd == ']'
                            ? digitsEnd
                            : static_cast<const char*>(std::memchr(digitsEnd, ']', static_cast<size_t>(end - digitsEnd)));
    if (!close) {
      FFSetError(FF_ERR_NO_LENGTH_END);
      return pos;
    }
    const size_t start = static_cast<size_t>(close - line) + 1;
    const size_t take = std::min(static_cast<size_t>(n), len - start);
    if (take < static_cast<size_t>(n)) *ranPast = true;
    if (c.known) {
      const int whole = StoreValue(kind, c.field, c.markerField, r, tag, line + start, take);
      watch.Read(kind, c, tag, line + start, take, lineNumber, whole);
    }
    pos = start + take;
  }
  return len;
}

// Starts the records afresh once a block is read: the block's own record, and any the read has not
// started afresh since the caller gave it. A record the read left as it made it stays so.
struct FreshRecords {
  bool world = false;
  bool room = false;
  bool item = false;
};

void ResetRecords(const Records& r, Kind read, FreshRecords& fresh) {
  if (r.world && (read == Kind::World || !fresh.world)) {
    r.world->WPTerminate();
    r.world->WPInitialise();
  }
  if (r.room && (read == Kind::Room || !fresh.room)) {
    r.room->RPTerminate();
    r.room->RPInitialise();
  }
  if (r.item && (read == Kind::Item || !fresh.item)) {
    r.item->IPTerminate();
    r.item->IPInitialise();
  }
  fresh = {true, true, true};
}

int CallBack(Kind kind, const Records& r) {
  switch (kind) {
    case Kind::World:
      return r.callbacks.world ? r.callbacks.world(r.callbacks.context, r.world) : 1;
    case Kind::Room:
      return r.callbacks.room ? r.callbacks.room(r.callbacks.context, r.room) : 1;
    case Kind::Item:
      return r.callbacks.item ? r.callbacks.item(r.callbacks.context, r.item) : 1;
  }
  return 1;
}

bool Accepts(int mode, Kind kind) {
  return mode == FF_MODE_ALL || mode == static_cast<int>(kind);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether text begins with a block's opener or closer, in any letter case.
bool IsBlockTag(const char* text, size_t len) {
  // Every opener and closer is six characters between "[" and "]", which have no case.
  if (len < 6 || text[0] != '[' || text[5] != ']') return false;
  for (const BlockKind& block : kBlocks)
    if (strncasecmp(text, block.opener, 6) == 0 || strncasecmp(text, block.closer, 6) == 0) return true;
  return false;
}

// Whether text begins with a field's segment: "[", three letters, "]", "[".
bool IsSegment(const char* text, size_t len) {
  return len >= 6 && text[0] == '[' && IsLetter(text[1]) && IsLetter(text[2]) && IsLetter(text[3]) &&
         text[4] == ']' && text[5] == '[';
}

// Whether text holds a block's tag or a field's segment anywhere.
bool HoldsTag(const char* text, size_t len) {
  for (size_t at = 0; at < len; ++at)
    if (text[at] == '[' && (IsBlockTag(text + at, len - at) || IsSegment(text + at, len - at))) return true;
  return false;
}

// Whether a line inside a block begins, past stray blanks and control bytes, with a block's tag:
// an opener whose block was never closed, or a closer the reader could not take.
bool BeginsWithBlockTag(const char* text, size_t len) {
  size_t at = 0;
  while (at < len && (static_cast<unsigned char>(text[at]) <= ' ' || text[at] == '\x7f')) ++at;
  return IsBlockTag(text + at, len - at);
}

// Whether the text a failed segment dropped from a block's line held one of the block's fields: a
// tag of the block anywhere in it, or one whose "[" was lost where the text starts. A tag the
// block does not know, alone, is no field lost.
bool DroppedAField(Kind kind, const char* text, size_t len) {
  if (len >= 4 && text[3] == ']') {
    const char tag[5] = {'[', text[0], text[1], text[2], ']'};
    if (Classify(kind, tag).known) return true;
  }
  for (size_t at = 0; at + 5 <= len; ++at)
    if (text[at] == '[' && text[at + 4] == ']' && Classify(kind, text + at).known) return true;
  return false;
}

void NoteSkipped(recordkit::TagFileDamage& damage, int lineNumber) {
  if (damage.skippedLines++ == 0) damage.firstSkippedLine = lineNumber;
}

int ReadBlocks(FILE* file, const Records& r, int mode, recordkit::TagFileDamage* damage = nullptr) {
  FFSetError(FF_ERR_READING);
  if (!file) return 0;
  LibraryState& state = State();
  if (state.decipher) {
    // Every file deciphers from a fresh key setting, whatever was read before it.
    char key[kMaxKey + 1];
    std::memcpy(key, state.key, sizeof key);
    shy11(key);
  }

  corekit::WholeLineReader lines;
  bool inside = false;
  Kind kind = Kind::World;
  int blocks = 0;
  int lineNumber = 0;
  bool worldSeen = false;
  bool handOver = true;  // the block being read goes to its callback
  if (damage) {
    recordkit::TagFileDamage fresh;
    fresh.worldFile = damage->worldFile;
    *damage = std::move(fresh);
  }
  RecordWatch watch(damage, r.world);
  FreshRecords fresh;
  int result = -1;  // decided: 0 or 1
  // Whole lines: a segment longer than a packed line stands alone on its line and comes back
  // whole. The line ends at its first line break (or NUL).
  while (result < 0 && lines.Next(file)) {
    ++lineNumber;
    char* buffer = lines.Line();
    const size_t len = strnlen(buffer, lines.Cut());
    // What a NUL or a CR hides from the reader (the cut's own byte, a CR or the line break, is part
    // of no tag). Lines are looked over for damage only for a caller that asks what was passed
    // over: each look scans the line again.
    const bool hidden = damage && (HoldsTag(buffer + len, lines.Cut() - len) || HoldsTag(lines.Past(), lines.PastSize()));
    if (state.decipher) shy16(buffer, 1);

    if (!inside) {
      for (Kind k : {Kind::World, Kind::Room, Kind::Item}) {
        if (len >= 6 && Accepts(mode, k) && std::memcmp(buffer, BlockOf(k).opener, 6) == 0) {
          inside = true;
          kind = k;
          handOver = watch.Opened(kind, lineNumber);
          break;
        }
      }
      // Reading every block, a passed-over line that holds a tag held part of a record, as did
      // the rest of an opener's line.
      const size_t from = inside ? 6 : 0;
      if (damage && mode == FF_MODE_ALL && (hidden || HoldsTag(buffer + from, len - from)))
        NoteSkipped(*damage, lineNumber);
      continue;
    }
    if (len >= 6 && std::memcmp(buffer, BlockOf(kind).closer, 6) == 0) {
      if (mode != FF_MODE_ALL) {
        ++blocks;
        result = 1;
        break;
      }
      if (damage && (hidden || HoldsTag(buffer + 6, len - 6))) NoteSkipped(*damage, lineNumber);
      // The world block's count of items, before its record starts afresh.
      if (kind == Kind::World && !worldSeen && damage && r.world) damage->itemsStated = r.world->itemCount;
      watch.Closed(kind, r);
      if (handOver && CallBack(kind, r) != 1) {
        FFSetError(RU_NO_ERROR);
        result = 0;
        break;
      }
      ++blocks;
      if (damage && kind == Kind::Room) ++damage->rooms;
      if (damage && kind == Kind::Item) ++damage->items;
      worldSeen = worldSeen || kind == Kind::World;
      ResetRecords(r, kind, fresh);
      inside = false;
      continue;
    }
    bool ranPast = false;
    const size_t stop = ParseLine(kind, buffer, len, r, watch, lineNumber, &ranPast);
    if (damage && (hidden || ranPast || BeginsWithBlockTag(buffer, len) || DroppedAField(kind, buffer + stop, len - stop)))
      NoteSkipped(*damage, lineNumber);
  }
  if (result >= 0) return result;
  // A file that could not be read to its end (one past the bound) is refused, not taken in part.
  if (std::ferror(file)) return 0;
  // A file that ends inside a block lost the rest of it: reading every block, that is a failure
  // (FF_ERR_READING), not a smaller world.
  if (inside && mode == FF_MODE_ALL) return 0;
  return blocks > 0 ? 1 : 0;
}

int LoadFirst(const char* path, unsigned int openError, Records r, int mode,
              recordkit::TagFileDamage* damage = nullptr) {
  FFSetError(RU_NO_ERROR);
  FILE* file = path ? platform::sys::OpenRegularFile(path, corekit::kMostWorldFileBytes) : nullptr;
  if (!file) {
    FFSetError(openError);
    return 0;
  }
  int result = ReadBlocks(file, r, mode, damage);
  std::fclose(file);
  return result;
}

}  // namespace

int FFWriteWorldProp(FILE* file, CWorldProp* world) {
  return WriteBlock(file, Kind::World, recordkit::WorldFields(), world, nullptr,
                    world ? world->markers : nullptr);
}

int FFWriteRoomProp(FILE* file, CRoomProp* room) {
  return WriteBlock(file, Kind::Room, recordkit::RoomFields(), room,
                    room ? room->floorVertices : nullptr, nullptr);
}

int FFWriteItemProp(FILE* file, CItemProp* item) {
  return WriteBlock(file, Kind::Item, recordkit::ItemFields(), item, nullptr, nullptr);
}

namespace {

// More fields than the records' tables have: their lengths are told into the stack.
constexpr size_t kMostTableFields = 256;

std::uint64_t CountedBlock(Kind kind, const FieldTable& table, const void* record, const CRGenList* vertices) {
  int onStack[kMostTableFields];
  std::vector<int> more(table.count > kMostTableFields ? table.count : 0);
  int* const lengths = more.empty() ? onStack : more.data();
  corekit::FieldSegmentLengths(table.fields, table.count, record, lengths);
  BlockWriter writer(nullptr, kind);
  writer.MeasuredFields(lengths, table.count, vertices);
  writer.Finish();
  return writer.Bytes();
}

}  // namespace

std::uint64_t FFRoomPropBytes(const CRoomProp* room) {
  return room ? CountedBlock(Kind::Room, recordkit::RoomFields(), room, room->floorVertices) : 0;
}

std::uint64_t FFItemPropBytes(const CItemProp* item) {
  // The item's table is counted by a counter compiled for it (a door weighs what it brings).
  return item ? FramingBytes(Kind::Item) + recordkit::ItemFieldBytes(item) : 0;
}

int FFSaveWorldProp(const char* path, CWorldProp* world) {
  return SaveBlock(path, FF_ERR_WORLD_SAVE, [&](FILE* f) { return FFWriteWorldProp(f, world); });
}

int FFSaveRoomProp(const char* path, CRoomProp* room) {
  return SaveBlock(path, FF_ERR_ROOM_SAVE, [&](FILE* f) { return FFWriteRoomProp(f, room); });
}

int FFSaveItemProp(const char* path, CItemProp* item) {
  return SaveBlock(path, FF_ERR_ITEM_SAVE, [&](FILE* f) { return FFWriteItemProp(f, item); });
}

int FFLoadWorldProp(const char* path, CWorldProp* world) {
  return LoadFirst(path, FF_ERR_WORLD_LOAD,
                   {world, nullptr, nullptr, {}}, FF_MODE_WORLD);
}

int FFLoadRoomProp(const char* path, CRoomProp* room) { return recordkit::LoadRoomProp(path, room, nullptr); }

int FFLoadItemProp(const char* path, CItemProp* item) { return recordkit::LoadItemProp(path, item, nullptr); }

int FFReadTagFile(FILE* file, CWorldProp* world, FFWorldCallback worldCallback, CRoomProp* room,
                  FFRoomCallback roomCallback, CItemProp* item, FFItemCallback itemCallback,
                  int mode) {
  const PlainCallbacks plain{worldCallback, roomCallback, itemCallback};
  return ReadBlocks(file, {world, room, item, Bind(plain)}, mode);
}

int FFReadTagFile(FILE* file, CRoomProp* room, FFRoomCallback roomCallback, CItemProp* item,
                  FFItemCallback itemCallback, int mode) {
  const PlainCallbacks plain{nullptr, roomCallback, itemCallback};
  return ReadBlocks(file, {nullptr, room, item, Bind(plain)}, mode);
}

int recordkit::ReadTagFile(FILE* file, CWorldProp* world, CRoomProp* room, CItemProp* item,
                           const TagFileCallbacks& callbacks, int mode, TagFileDamage* damage) {
  return ReadBlocks(file, {world, room, item, callbacks}, mode, damage);
}

int recordkit::LoadRoomProp(const char* path, CRoomProp* room, TagFileDamage* damage) {
  return LoadFirst(path, FF_ERR_ROOM_LOAD, {nullptr, room, nullptr, {}}, FF_MODE_ROOM, damage);
}

int recordkit::LoadItemProp(const char* path, CItemProp* item, TagFileDamage* damage) {
  return LoadFirst(path, FF_ERR_ITEM_LOAD, {nullptr, nullptr, item, {}}, FF_MODE_ITEM, damage);
}

std::string recordkit::DamageCause(const TagFileDamage& damage) {
  std::string cause;
  const auto add = [&cause](const std::string& part) { cause += (cause.empty() ? "" : "; ") + part; };
  if (damage.skippedLines > 0)
    add(std::to_string(damage.skippedLines) + " of its lines could not be read (the first is line " +
        std::to_string(damage.firstSkippedLine) + ")");
  if (damage.partRecords > 0)
    add(damage.firstPart + (damage.partRecords > 1 ? " (and " + std::to_string(damage.partRecords - 1) +
                                                         " more of its records are held in part or out of place)"
                                                   : ""));
  if (damage.items < damage.itemsStated)
    add(std::to_string(damage.itemsStated - damage.items) + " of its " + std::to_string(damage.itemsStated) +
        " items could not be read");
  else if (damage.itemsStated > 0 && damage.items > damage.itemsStated)
    add("it holds " + std::to_string(damage.items) + " items where it states " + std::to_string(damage.itemsStated));
  return cause;
}

int FFDecryptOnRead(const char* key) {
  LibraryState& state = State();
  std::memset(state.key, 0, sizeof state.key);  // leave nothing of an earlier key behind
  RUSafeStrncpy(state.key, key ? key : "", static_cast<int>(kMaxKey));
  state.decipher = false;
  if (state.key[0]) {
    char copy[kMaxKey + 1];
    std::memcpy(copy, state.key, sizeof copy);
    state.decipher = shy11(copy) == 1;
  }
  return 1;
}

int FFSetError(unsigned int id) {
  State().slot.SetError(static_cast<int>(id));
  return 1;
}

int FFGetError(unsigned int* id) {
  *id = static_cast<unsigned int>(State().slot.Error());
  return 1;
}

int FFSetComment(const char* text) {
  State().slot.SetComment(text);
  return 1;
}

int FFGetComment(char* out) {
  return State().slot.GetComment(out);
}
