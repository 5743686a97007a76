// The tag tables of the three records, in the order their blocks are written. Each table is the
// one description of its record's stored fields: defaults, copying, writing and reading use it.
#pragma once
#include <cstddef>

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

// The segment length of each field of ItemFields for item (lengths holds as many), as
// corekit::FieldSegmentLengths tells them, compiled for that table: a door weighs an item's block.
void ItemFieldLengths(const CItemProp* item, int* lengths);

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
