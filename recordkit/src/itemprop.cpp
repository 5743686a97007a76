/*
 * Holds the stored form of one item as a table of tagged fields, and the record operations built
 * on it. The table gives each entry's tag, type, place in the record, default and writing
 * condition; defaults, copying and the segment lengths are all worked out from it, so a field
 * added there takes part in all three. Members without an entry are set by MakeDefaults alone.
 * IPInitialise puts a record into its starting state, after which the setters turn it into a
 * particular item.
 */
#include "recordkit/itemprop.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "corekit/numbertext.h"

#include "fieldtables.h"

namespace {

using Rec = CItemProp;
using corekit::kFieldNoCopy;

// Block order. The light group is written only while [LOF] is set, the sampled-animation group
// only while [SAA] is set.
constexpr corekit::TagField kItemFields[] = {
    RK_NUM("[ITI]", Int, itemIndex, -1),
    RK_NUM("[IPS]", Int, roomIndex, -1),
    RK_NUM("[IGP]", Int, groupIndex, -1),
    RK_TEXT_FIELD("[INA]", title, ""),
    RK_TEXT_FIELD("[TGT]", target, ""),
    RK_TEXT_FIELD("[WDR]", workingFolder, ""),
    RK_TEXT_FIELD("[FTY]", iconType, ""),
    RK_NUM("[XCO]", Float, position.x, 0.0),
    RK_NUM("[YCO]", Float, position.y, 1.4),
    RK_NUM("[ZCO]", Float, position.z, 1.0),
    RK_NUM("[UCL]", Float, topClearance, 1.4),
    RK_NUM("[DCL]", Float, bottomClearance, 1.4),
    RK_NUM("[UZO]", Float, zoom, 1.1),
    RK_NUM("[MZO]", Float, mapZoom, 1.1),
    RK_NUM("[SZO]", Float, walkingZoom, 1.1),
    RK_TEXT_FIELD("[PIF]", textureFile, ""),
    RK_TEXT_FIELD("[PIX]", iconIndex, "1"),
    RK_TEXT_FIELD("[SSS]", selectedShapeFile, ""),
    RK_TEXT_FIELD("[CMD]", command, ""),
    RK_TEXT_FIELD("[XFL]", shapeFile, ""),
    RK_TEXT_FIELD("[COS]", collisionSound, ""),
    RK_TEXT_FIELD("[SES]", selectionSound, ""),
    RK_TEXT_FIELD("[OPS]", openingSound, ""),
    RK_TEXT_FIELD("[XDS]", deletionSound, ""),
    RK_TEXT_FIELD("[RVC]", statementFile, ""),
    RK_NUM("[SPT]", Int, shapeType, 0),
    RK_NUM("[WTP]", Int, wtp, -1),
    RK_NUM("[TLE]", Int, tileAcross, 1),
    RK_NUM("[FUN]", Int, function, -1),
    {"[RLO]", corekit::FieldType::Int, kFieldNoCopy, 0, RK_OFFSET(forceReload), -1, 0, nullptr},
    RK_NUM("[DSF]", Float, scale, 1.0),
    RK_NUM("[SEL]", Int, selected, 0),
    RK_NUM("[ISG]", Int, isg, 0),
    RK_NUM("[FFX]", Float, forward.x, 0.0),
    RK_NUM("[FFY]", Float, forward.y, 0.0),
    RK_NUM("[FFZ]", Float, forward.z, 1.0),
    RK_NUM("[FAX]", Float, up.x, 0.0),
    RK_NUM("[FAY]", Float, up.y, 1.0),
    RK_NUM("[FAZ]", Float, up.z, 0.0),
    RK_NUM("[FPT]", Int, footprintType, 0),
    RK_NUM("[ALA]", Int, runWhileAway, 1),
    RK_NUM("[FPD]", Int, footprintDetail, 1),
    RK_TEXT_FIELD("[FTF]", iconTypeFile, ""),
    RK_TEXT_FIELD("[FON]", font, ""),
    RK_NUM_IF("[LOF]", Int, lightOn, 0, lightOn),
    RK_NUM_IF("[LCL]", Long, lightColor, 0xD0D0D0, lightOn),
    RK_NUM_IF("[LAT]", Float, lightAttenuation, 0.0, lightOn),
    RK_NUM_IF("[LUM]", Float, lightSpread, 60.0, lightOn),
    RK_NUM_IF("[LSH]", Int, lightShape, -1, lightOn),
    RK_NUM("[LCC]", Int, lightCubeVisible, 1),
    RK_NUM("[DOM]", Int, decalOrLight, 0),
    RK_NUM("[RSI]", Int, streamInterface, 0),
    RK_NUM("[RSN]", Int, streamChannel, -1),
    RK_NUM("[RSE]", Int, streamFlag, 0),
    RK_NUM("[RSX]", Int, streamItemChannel, -1),
    RK_NUM("[RSC]", Int, streamCommand, -1),
    RK_NUM_IF("[SAA]", Int, sampled, 0, sampled),
    RK_NUM_IF("[SAT]", Int, sampledType, -1, sampled),
    RK_NUM_IF("[SAD]", Float, sampledDirection, 0.0, sampled),
    RK_NUM_IF("[SAI]", Int, sampledDelay, 0, sampled),
    RK_NUM_IF("[SAR]", Float, sampledDistance, 0.0, sampled),
    RK_NUM_IF("[SAW]", Float, sampledWidth, 1.0, sampled),
    RK_NUM_IF("[SAH]", Float, sampledHeight, 1.0, sampled),
    RK_NUM("[MPX]", Float, panelAcross, 0.0),
    RK_NUM("[MPY]", Float, panelUp, 0.0),
    RK_NUM("[MPZ]", Float, panelDepth, 0.0),
    RK_NUM("[ALP]", Int, transparency, 0),
    RK_NUM("[ALC]", Long, transparentColor, 0),
    RK_NUM("[TLV]", Int, tileDown, 1),
    RK_NUM("[PRY]", Int, menuBase, 0),
    RK_NUM("[SLH]", Float, slh, -1.0),
    RK_NUM("[SHV]", Float, shv, -1.0),
    RK_NUM("[WAD]", Int, worldDynamicLight, -1),
    RK_NUM("[MPE]", Int, panelEnabled, 0),
    RK_NUM("[WCG]", Int, centreOfGravity, 0),
    RK_NUM("[VRB]", Int, sizeCheck, 0),
    RK_NUM("[VRL]", Long, recordedSize, -1),
    RK_NUM("[MPS]", Int, panelMissingFace, 0),
    RK_NUM("[MPT]", Int, panelMultiplier, 1),
    RK_NUM("[NSI]", Int, nsi, 0),
    RK_NUM("[TUV]", Int, tuv, -1),
    RK_TEXT_FIELD("[WSH]", wsh, ""),
    RK_TEXT_FIELD("[BID]", dimensions, ""),
    RK_TEXT_FIELD("[BRD]", roomDimensions, ""),
    RK_TEXT_FIELD("[BWD]", worldDimensions, ""),
    RK_NUM("[WSE]", Int, wse, 0),
    // Kept with the record, never written.
    RK_UNTAGGED(Int, spare[0], 0, 0),
    RK_UNTAGGED(Int, spare[1], 0, 0),
    RK_UNTAGGED_TEXT(shapeInUse, 0),
    RK_UNTAGGED(Int, runtimeValue, -1, kFieldNoCopy),
    RK_UNTAGGED(Int, cogChanged, 0, kFieldNoCopy),
    RK_UNTAGGED(Float, runtimeScaleA, 1.0, 0),
    RK_UNTAGGED(Float, runtimeScaleB, 1.0, 0),
    RK_UNTAGGED(Int, runtimeFlag, 0, 0),
};
// Also the number of ints ItemFieldLengths writes, so it has to follow the table by itself rather
// than be a number typed in.
constexpr size_t kItemFieldCount = sizeof kItemFields / sizeof kItemFields[0];

// Replaces the table's default facing of (0, 0, 1) with one turned towards negative x. The forward
// vector is not of unit length: it measures about 0.76.
void SetFacing(CItemProp* item) {
  item->forward = {-0.3f, 0.0f, 0.7f};
  item->up = {0.0f, 1.0f, 0.0f};
}

// Field I's segment length as corekit::FieldSegmentLengths tells it, with its type, place, tag and
// condition known when this is compiled.
template <size_t I>
int ItemFieldLength(const char* record) {
  // A compile-time copy of the entry lets the branches below be settled by the compiler, leaving
  // just the code for this field's type.
  constexpr corekit::TagField f = kItemFields[I];
  // An entry without a tag is never written, so it takes no bytes.
  if constexpr (!f.tag) {
    return 0;
  } else {
    // onlyIf is the offset of the int that switches the group, or -1 for a field without a
    // condition. The switch depends on itself: with lightOn 0, [LOF] and the four light fields
    // after it all give 0, while [LCC] still counts.
    if constexpr (f.onlyIf >= 0)
      if (*reinterpret_cast<const int*>(record + f.onlyIf) == 0) return 0;
    constexpr size_t tag = std::char_traits<char>::length(f.tag);
    const char* at = record + f.offset;
    // The casts here trust the table: an entry's type has to match the member's real type, as
    // nothing checks it at this point.
    if constexpr (f.type == corekit::FieldType::Int) {
      return static_cast<int>(
          corekit::SegmentTextLength(tag, corekit::WholeTextLength(*reinterpret_cast<const int*>(at))));
    } else if constexpr (f.type == corekit::FieldType::Long) {
      return static_cast<int>(
          corekit::SegmentTextLength(tag, corekit::WholeTextLength(*reinterpret_cast<const int32_t*>(at))));
    } else if constexpr (f.type == corekit::FieldType::Float) {
      // A float's length is that of its text at the file's fixed number of decimals, so it has to
      // use the same kFileDecimals as the writer.
      return static_cast<int>(
          corekit::SegmentTextLength(tag, corekit::FixedTextLength(*reinterpret_cast<const float*>(at), corekit::kFileDecimals)));
    } else {
      // A text field holds fewer characters than a segment's value may take: never cut.
      static_assert(f.type == corekit::FieldType::Text && f.width - 1u <= corekit::kMostSegmentText);
      // The search stops one short of the field's width, so a text that fills its array is not
      // read past: a width of 8 gives 7 characters at most.
      return static_cast<int>(corekit::SegmentTextLength(tag, strnlen(at, f.width - 1u)));
    }
  }
}

template <size_t... I>
void ItemFieldLengthsOf(const CItemProp* item, int* lengths, std::index_sequence<I...>) {
  // Table offsets count from the start of the object. The fold below then fills lengths[I] from
  // entry I; a field that is not written gets 0 and keeps its slot, so the indexes stay in step
  // with the table.
  const char* record = reinterpret_cast<const char*>(item);
  ((lengths[I] = ItemFieldLength<I>(record)), ...);
}

}  // namespace

namespace recordkit {
FieldTable ItemFields() { return {kItemFields, kItemFieldCount}; }

// The caller's array has to hold as many ints as ItemFields().count, untagged entries included.
void ItemFieldLengths(const CItemProp* item, int* lengths) {
  ItemFieldLengthsOf(item, lengths, std::make_index_sequence<kItemFieldCount>{});
}
}  // namespace recordkit

namespace {

// A record with every member at its default: the table's fields, and the run-time state below.
CItemProp MakeDefaults() {
  CItemProp item;
  // Has to come before the defaults are set, since it would wipe them.
  std::memset(static_cast<void*>(&item), 0, sizeof item);  // the text fields' tails, the padding
  corekit::SetFieldDefaults(kItemFields, kItemFieldCount, &item);
  item.centreOfGravityPoint = {0.0f, 0.0f, 0.0f};
  // The views have no table entries. Without this loop their direction and up would stay the zero
  // vectors that memset left.
  for (CItemProp::View& v : item.views) {
    v.position = {0.0f, 0.0f, 0.0f};
    v.direction = {0.0f, 0.0f, 1.0f};
    v.up = {0.0f, 1.0f, 0.0f};
  }
  return item;
}

}  // namespace

// Overwrites the whole record, including what IPCopyFrom leaves alone, so anything set before this
// call is lost.
int CItemProp::IPInitialise() {
  // A reader starts a record afresh for every item it reads: one copy of a record made once costs
  // less than going through the table each time.
  static const CItemProp defaults = MakeDefaults();
  *this = defaults;
  return 1;
}

int CItemProp::IPTerminate() { return 1; }

// Makes the record belong to no item and no room, for instance after IPCopyFrom, which takes both
// indices from the source. groupIndex stays as it was.
int CItemProp::IPInitIndices() {
  itemIndex = -1;
  roomIndex = -1;
  return 1;
}

// Goes by the table, so forceReload, runtimeValue and cogChanged, marked kFieldNoCopy, keep this
// record's values, as do the views and centreOfGravityPoint, which have no entry.
int CItemProp::IPCopyFrom(const CItemProp* other) {
  corekit::CopyFields(kItemFields, kItemFieldCount, this, other);
  return 1;
}

int CItemProp::IPIsSelected() const { return selected != 0 ? 1 : 0; }
// Index 0 is kept for the user and index 1 for the sidekin; IPSetToTheUser and IPSetToSidekin
// assign them.
int CItemProp::IPIsThisTheUser() const { return itemIndex == 0 ? 1 : 0; }
int CItemProp::IPIsThisSidekin() const { return itemIndex == 1 ? 1 : 0; }
int CItemProp::IPIsThisArchitecture() const { return shapeType >= 1 && shapeType <= 3 ? 1 : 0; }
// Tests the scale as the file would hold it: a positive one so small that it is written as zero
// does not count. A freshly initialised record fails too, as its title is empty.
int CItemProp::IPIsObjectViable() const { return title[0] && corekit::FloatAsWritten(scale) > 0.0f ? 1 : 0; }

int CItemProp::IPSetCOGChanged(int flag) {
  cogChanged = flag;
  return 1;
}

int CItemProp::IPIsCOGChanged() const { return cogChanged; }

// Unlike cogChanged, this flag has a tag and is written with the item, though a copy does not take
// it.
int CItemProp::IPSetForceReload(int flag) {
  forceReload = flag;
  return 1;
}

int CItemProp::IPIsForceReload() const { return forceReload; }

// Changes only the index, title, scale, position and facing, so the rest has to be initialised
// beforehand. With s = 9 the position is (-3, 1.4, 3); with s = 3 a third would be 1, so the limit
// makes it (-1.4, 1.4, 1.4).
int CItemProp::IPSetToTheUser(float s) {
  itemIndex = 0;
  std::strcpy(title, " You, The User ");
  scale = 1.0f;
  // At least 1.4 from the room's centre on both axes.
  position = {std::min(-s / 3.0f, -1.4f), 1.4f, std::max(s / 3.0f, 1.4f)};
  SetFacing(this);
  return 1;
}

int CItemProp::IPSetToSidekin(float s) {
  itemIndex = 1;
  std::strcpy(title, " Sidekin ");
  // Half of s on both axes, with no lower limit: s = 6 gives (-3, 1.4, 3), where the user stands
  // at (-2, 1.4, 2).
  position = {-s / 2.0f, 1.4f, s / 2.0f};
  scale = 1.0f;
  SetFacing(this);
  return 1;
}
