// Tables that describe a record's tagged fields: for each field its tag, its type, where it lies
// in the record and its default. One table per record serves its defaults, its copying, and the
// writing and reading of its segments, so that no tag is spelt out twice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corekit {

enum class FieldType : uint8_t {
  Int,    // int, written "%d"
  Long,   // 32-bit long, written "%ld"
  Float,  // float, written "%.6f"
  Text,   // char buffer of `width` bytes, written as it stands
  Custom, // written and read by the table's owner (a list, say); the helpers here pass it over
};

enum FieldFlags : uint8_t {
  kFieldNoCopy = 1,  // run-time state that a copy of the record leaves alone
};

struct TagField {
  const char* tag;  // "[ITI]"; nullptr for a field that is kept with the record but never written
  FieldType type;
  uint8_t flags;
  uint16_t width;   // bytes of a text field, terminator included
  uint32_t offset;  // of the field within its record
  int32_t onlyIf;   // offset of the int field that must be non-zero for this one to be written; -1
  double number;    // default of a number field
  const char* text; // default of a text field
};

// The most characters of a text field a segment takes (more are cut on a character's boundary), and
// the longest segment a field can make: a tag, its length and that text.
inline constexpr size_t kMostSegmentText = 1024;
enum { kMaxFieldSegment = 5 + 8 + kMostSegmentText };

void SetFieldDefaults(const TagField* fields, size_t count, void* record);
void CopyFields(const TagField* fields, size_t count, void* to, const void* from);

// Whether the field is written at all: it has a tag, and its controlling field is not 0.
inline bool IsFieldWritten(const TagField& field, const void* record) {
  return field.tag &&
         (field.onlyIf < 0 || *reinterpret_cast<const int*>(static_cast<const char*>(record) + field.onlyIf) != 0);
}
// The field's segment at the start of out (kMaxFieldSegment + 1 bytes); its length.
int MakeFieldSegment(const TagField& field, const void* record, char* out);
// The length MakeFieldSegment gives, without making the segment.
int FieldSegmentLength(const TagField& field, const void* record);
// The same for each field of a table in one pass, into lengths (count of them): 0 for a field not
// written (IsFieldWritten), -1 for a Custom one, which its table's owner measures itself.
void FieldSegmentLengths(const TagField* fields, size_t count, const void* record, int* lengths);
// Stores a value text of len characters (not terminated) into the field; a text is cut to fit.
void ReadFieldValue(const TagField& field, void* record, const char* value, size_t len);
// Whether ReadFieldValue takes the whole value: a text always; a number field's value only when it
// is one number and nothing else ("12", "-3.500000", "+inf", as the writer writes them, and "inf"
// or "nan" as the C library writes them, which read as 0), not when it is empty or has bytes after
// the number, of which the read would keep only the start.
bool IsWholeFieldValue(const TagField& field, const char* value, size_t len);
// ReadFieldValue and IsWholeFieldValue in one, for a reader that asks both of every value: a
// number as the writer writes it is read once, not twice.
bool ReadWholeFieldValue(const TagField& field, void* record, const char* value, size_t len);
// What a float field holds once a file holds it: the value as the writer writes it ("%.6f") and
// the reader reads it back. A value and what it becomes here are written alike, so a record judged
// by these values is judged as its next load will see it.
float FloatAsWritten(float value);

// Finds a table's field by the five characters of a tag, in one step for tags of three capital
// letters (every tag of the system's tables).
class TagIndex {
 public:
  TagIndex(const TagField* fields, size_t count);
  const TagField* Find(const char* tag5) const {
    if (tag5[0] != '[' || tag5[4] != ']') return nullptr;
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (!letter(tag5[1]) || !letter(tag5[2]) || !letter(tag5[3])) return FindOther(tag5);
    const uint16_t at = byLetters[static_cast<size_t>(((tag5[1] - 'A') * 26 + (tag5[2] - 'A')) * 26 + (tag5[3] - 'A'))];
    return at ? &fields[at - 1] : nullptr;
  }

 private:
  const TagField* FindOther(const char* tag5) const;

  const TagField* fields;
  std::vector<uint16_t> byLetters;     // by the three letters: table position + 1, or 0
  std::vector<const TagField*> others; // tags of other characters
};

}  // namespace corekit
