// The tag tables of the three records, in the order their blocks are written. Each table is the
// one description of its record's stored fields: defaults, copying, writing and reading use it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "corekit/tagfields.h"

class CItemProp;

namespace recordkit {

struct FieldTable {
  const corekit::TagField* fields;
  size_t count;
};

FieldTable ItemFields();
FieldTable RoomFields();
FieldTable WorldFields();

// A block's segments are packed into lines of at most kMaxLine characters, each line ended by a
// line break; a longer segment stands alone.
constexpr int kMaxLine = 266;
constexpr std::uint64_t kLineBreakBytes = 2;  // "\r\n"

// The bytes segments take as a block's writer packs them, the line breaks among them counted.
class LinePacking {
 public:
  // Packing that goes on from `line` characters of a line begun.
  explicit LinePacking(int line = 0) : line_(line) {}
  // Whether a segment of len bytes after `line` characters of its line starts a new line.
  static bool StartsLine(int line, int len) { return line + len > kMaxLine && line > 0; }
  // A segment of len bytes (len > 0) in its place.
  void Add(int len) {
    // StartsLine, asked in the order that costs least where, as for most segments, the line takes it.
    if (line_ + len > kMaxLine) [[unlikely]] {
      if (line_ > 0) {
        bytes_ += kLineBreakBytes;
        line_ = 0;
      }
    }
    line_ += len;
    bytes_ += static_cast<std::uint64_t>(len);
  }
  int Line() const { return line_; }
  std::uint64_t Bytes() const { return bytes_; }

 private:
  int line_ = 0;
  std::uint64_t bytes_ = 0;
};

// The bytes of the segments of ItemFields for item as a block packs them (its opening and closing
// lines left out), each length as corekit::FieldSegmentLengths tells it, compiled for that table:
// a door weighs an item's block.
std::uint64_t ItemFieldBytes(const CItemProp* item);

// The room's floor outline stands at this place in its table; its entry has this tag.
constexpr const char* kFloorVertexTag = "[FVE]";

}  // namespace recordkit

// Builders of table entries; each table's source defines Rec as its record type first.
#define RK_OFFSET(member) static_cast<uint32_t>(offsetof(Rec, member))
#define RK_NUM(tag, type, member, def) \
  corekit::TagField { tag, corekit::FieldType::type, 0, 0, RK_OFFSET(member), -1, def, nullptr }
#define RK_NUM_IF(tag, type, member, def, head)                                        \
  corekit::TagField {                                                                   \
    tag, corekit::FieldType::type, 0, 0, RK_OFFSET(member), static_cast<int32_t>(RK_OFFSET(head)), \
        def, nullptr                                                                    \
  }
#define RK_TEXT_FIELD(tag, member, def)                                                   \
  corekit::TagField {                                                                     \
    tag, corekit::FieldType::Text, 0, static_cast<uint16_t>(sizeof(Rec::member)), RK_OFFSET(member), \
        -1, 0, def                                                                        \
  }
// A field kept with the record but never written; flags say whether a copy takes it.
#define RK_UNTAGGED(type, member, def, flags) \
  corekit::TagField { nullptr, corekit::FieldType::type, flags, 0, RK_OFFSET(member), -1, def, nullptr }
#define RK_UNTAGGED_TEXT(member, flags)                                                      \
  corekit::TagField {                                                                     \
    nullptr, corekit::FieldType::Text, flags, static_cast<uint16_t>(sizeof(Rec::member)),  \
        RK_OFFSET(member), -1, 0, ""                                                      \
  }
