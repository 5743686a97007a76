#include "corekit/tagfields.h"

#include <algorithm>
#include <cstring>

#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "textcopy.h"

namespace corekit {

namespace {

template <class T>
T& At(void* record, uint32_t offset) {
  return *reinterpret_cast<T*>(static_cast<char*>(record) + offset);
}

template <class T>
const T& At(const void* record, uint32_t offset) {
  return *reinterpret_cast<const T*>(static_cast<const char*>(record) + offset);
}

// The three letters between the brackets; tags of a table are unique by them.
uint32_t KeyOf(const char* tag5) {
  return static_cast<uint32_t>(static_cast<unsigned char>(tag5[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(tag5[2])) << 8 |
         static_cast<unsigned char>(tag5[3]);
}

size_t FieldBytes(const TagField& f) {
  switch (f.type) {
    case FieldType::Int:
      return sizeof(int);
    case FieldType::Long:
      return sizeof(int32_t);
    case FieldType::Float:
      return sizeof(float);
    case FieldType::Text:
      return f.width;
  }
  return 0;
}

}  // namespace

void SetFieldDefaults(const TagField* fields, size_t count, void* record) {
  for (size_t i = 0; i < count; ++i) {
    const TagField& f = fields[i];
    switch (f.type) {
      case FieldType::Int:
        At<int>(record, f.offset) = static_cast<int>(f.number);
        break;
      case FieldType::Long:
        At<int32_t>(record, f.offset) = static_cast<int32_t>(f.number);
        break;
      case FieldType::Float:
        At<float>(record, f.offset) = static_cast<float>(f.number);
        break;
      case FieldType::Text:
        CopyBounded(&At<char>(record, f.offset), f.text ? f.text : "", f.width - 1u);
        break;
    }
  }
}

void CopyFields(const TagField* fields, size_t count, void* to, const void* from) {
  if (to == from) return;
  for (size_t i = 0; i < count; ++i) {
    const TagField& f = fields[i];
    if (f.flags & kFieldNoCopy) continue;
    std::memcpy(static_cast<char*>(to) + f.offset, static_cast<const char*>(from) + f.offset,
                FieldBytes(f));
  }
}

bool IsFieldWritten(const TagField& field, const void* record) {
  return field.tag && (field.onlyIf < 0 || At<int>(record, static_cast<uint32_t>(field.onlyIf)) != 0);
}

int MakeFieldSegment(const TagField& f, const void* record, char* out) {
  int n = 0;
  switch (f.type) {
    case FieldType::Int:
      RUMkNumSegment(out, f.tag, At<int>(record, f.offset), &n);
      break;
    case FieldType::Long:
      RUMkLongSegment(out, f.tag, At<int32_t>(record, f.offset), &n);
      break;
    case FieldType::Float:
      RUMkFloatSegment(out, f.tag, At<float>(record, f.offset), &n);
      break;
    case FieldType::Text: {
      // A text field always holds its terminator; strnlen guards a record filled by hand.
      const char* text = &At<char>(record, f.offset);
      char copy[1025];
      CopySpan(copy, text, strnlen(text, f.width - 1u), sizeof copy - 1);
      RUMkLineSegment(out, f.tag, copy, &n);
      break;
    }
  }
  return n;
}

void ReadFieldValue(const TagField& f, void* record, const char* value, size_t len) {
  if (f.type == FieldType::Text) {
    CopySpan(&At<char>(record, f.offset), value, len, f.width - 1u);
    return;
  }
  char number[64];
  CopySpan(number, value, len, sizeof number - 1);
  if (f.type == FieldType::Float) {
    RUSafeATOF(number, &At<float>(record, f.offset));
  } else {
    int v = 0;
    RUSafeATOI(number, &v);
    if (f.type == FieldType::Int)
      At<int>(record, f.offset) = v;
    else
      At<int32_t>(record, f.offset) = v;
  }
}

TagIndex::TagIndex(const TagField* fields, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (fields[i].tag) entries.push_back({KeyOf(fields[i].tag), &fields[i]});
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

const TagField* TagIndex::Find(const char* tag5) const {
  if (tag5[0] != '[' || tag5[4] != ']') return nullptr;
  const uint32_t key = KeyOf(tag5);
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const Entry& e, uint32_t k) { return e.key < k; });
  return it != entries.end() && it->key == key ? it->field : nullptr;
}

}  // namespace corekit
