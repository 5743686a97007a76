#include "corekit/tagfields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "corekit/numbertext.h"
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

// Position of a tag of three capital letters among all such tags; -1 for any other tag.
int SlotOf(const char* tag5) {
  int slot = 0;
  for (int i = 1; i <= 3; ++i) {
    if (tag5[i] < 'A' || tag5[i] > 'Z') return -1;
    slot = slot * 26 + (tag5[i] - 'A');
  }
  return slot;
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
    case FieldType::Custom:
      return 0;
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
        if (f.text && f.text[0])
          CopyBounded(&At<char>(record, f.offset), f.text, f.width - 1u);
        else
          At<char>(record, f.offset) = '\0';  // the common default, empty, as the copy makes it
        break;
      case FieldType::Custom:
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

namespace {

constexpr size_t kNumberChars = 400;  // a float at its largest, in fixed-point form

// The value a field's segment holds after its tag: a number written into `number` (kNumberChars),
// or the record's own text up to its end, cut at a whole character within kMostSegmentText.
std::string_view SegmentValue(const TagField& f, const void* record, char* number) {
  const auto whole = [number](auto value) {
    return std::string_view(number, static_cast<size_t>(std::to_chars(number, number + kNumberChars, value).ptr - number));
  };
  switch (f.type) {
    case FieldType::Int:
      return whole(At<int>(record, f.offset));
    case FieldType::Long:
      return whole(At<int32_t>(record, f.offset));
    case FieldType::Float:
      return {number, FixedText(number, kNumberChars, At<float>(record, f.offset), kFileDecimals)};
    case FieldType::Text: {
      // A text field always holds its terminator; strnlen guards a record filled by hand.
      const char* text = &At<char>(record, f.offset);
      return {text, CharBoundary(text, strnlen(text, f.width - 1u), kMostSegmentText)};
    }
    case FieldType::Custom:
      break;
  }
  return {};
}

}  // namespace

int MakeFieldSegment(const TagField& f, const void* record, char* out) {
  if (f.type == FieldType::Custom) {
    out[0] = '\0';
    return 0;
  }
  char number[kNumberChars];
  const std::string_view value = SegmentValue(f, record, number);
  int n = 0;
  RUMkSpanSegment(out, f.tag, value.data(), value.size(), &n);
  return n;
}

namespace {

// A field's segment length as FieldSegmentLength tells it (Custom: 0), inlined into its callers: a
// door weighs an item's block, field by field, as it lets the item in.
[[gnu::always_inline]] inline int SegmentLengthOf(const TagField& f, const void* record) {
  // Each value's length as SegmentValue makes it, told without making it.
  size_t value = 0;
  switch (f.type) {
    case FieldType::Int:
      value = WholeTextLength(At<int>(record, f.offset));
      break;
    case FieldType::Long:
      value = WholeTextLength(At<int32_t>(record, f.offset));
      break;
    case FieldType::Float:
      value = FixedTextLength(At<float>(record, f.offset), kFileDecimals);
      break;
    case FieldType::Text: {
      const char* text = &At<char>(record, f.offset);
      value = CharBoundary(text, strnlen(text, f.width - 1u), kMostSegmentText);
      break;
    }
    case FieldType::Custom:
      return 0;
  }
  return static_cast<int>(SegmentTextLength(TagTextLength(f.tag), value));
}

}  // namespace

int FieldSegmentLength(const TagField& f, const void* record) { return SegmentLengthOf(f, record); }

void FieldSegmentLengths(const TagField* fields, size_t count, const void* record, int* lengths) {
  for (size_t i = 0; i < count; ++i) {
    const TagField& f = fields[i];
    lengths[i] = f.type == FieldType::Custom ? -1 : IsFieldWritten(f, record) ? SegmentLengthOf(f, record) : 0;
  }
}

void ReadFieldValue(const TagField& f, void* record, const char* value, size_t len) {
  if (f.type == FieldType::Custom) return;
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

bool IsWholeFieldValue(const TagField& f, const char* value, size_t len) {
  if (f.type == FieldType::Text || f.type == FieldType::Custom) return true;
  // The number readers take a sign or a digit first; from_chars takes no '+' of its own.
  const char* end = value + len;
  const bool sign = len > 0 && (value[0] == '+' || value[0] == '-');
  const char* digits = sign ? value + 1 : value;
  if (digits == end || *digits == '+' || *digits == '-') return false;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (f.type != FieldType::Float) return std::all_of(digits, end, isDigit);
  float number = 0.0f;
  const auto read = std::from_chars(digits, end, number, std::chars_format::general);
  if (read.ec == std::errc::invalid_argument || read.ptr != end) return false;
  // After a sign a float may be an infinity or not-a-number ("+inf", "-nan"), and without one too,
  // as the C library writes them ("inf", "nan"): files written so read as they always have.
  return sign || isDigit(*digits) || !std::isfinite(number);
}

namespace {

// The value of a float written as digits with at most one "." between them, when it can be had
// exactly with one float division: the digits make a whole number below 2^24 and the decimals
// are few enough that their power of ten is a float too. Both are then exact, and the division
// rounds as from_chars does, to the float nearest the decimal. false for anything else.
bool ExactShortFloat(const char* digits, const char* end, float* value) {
  constexpr float kTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  constexpr uint32_t kMostExact = 1u << 24;
  uint32_t whole = 0;
  int decimals = -1;  // none until the "."
  for (const char* at = digits; at < end; ++at) {
    if (*at == '.' && decimals < 0 && at + 1 < end) {
      decimals = 0;
      continue;
    }
    if (*at < '0' || *at > '9') return false;
    whole = whole * 10 + static_cast<uint32_t>(*at - '0');
    if (whole > kMostExact || (decimals >= 0 && ++decimals >= static_cast<int>(std::size(kTens)))) return false;
  }
  *value = static_cast<float>(whole) / kTens[decimals < 0 ? 0 : decimals];
  return true;
}

}  // namespace

bool ReadWholeFieldValue(const TagField& f, void* record, const char* value, size_t len) {
  if (f.type == FieldType::Text) {
    CopySpan(&At<char>(record, f.offset), value, len, f.width - 1u);
    return true;
  }
  // A number as the writer writes it, "-" at most and a digit first, short enough that
  // ReadFieldValue takes it whole, is read once: what RUSafeATOI or RUSafeATOF stores (a float out
  // of range as 0) and whether the number took every byte. Anything else goes the two separate ways.
  constexpr size_t kMostNumberChars = 63;  // ReadFieldValue's cut
  const bool minus = len > 0 && value[0] == '-';
  const char* digits = minus ? value + 1 : value;
  const char* end = value + len;
  if (f.type == FieldType::Custom || len > kMostNumberChars || digits == end || *digits < '0' || *digits > '9') {
    ReadFieldValue(f, record, value, len);
    return IsWholeFieldValue(f, value, len);
  }
  if (f.type != FieldType::Float) {
    const char* stop = nullptr;
    const int number = ClampedDigits(digits, end, minus, &stop);
    if (f.type == FieldType::Int)
      At<int>(record, f.offset) = number;
    else
      At<int32_t>(record, f.offset) = number;
    return stop == end;
  }
  float number = 0.0f;
  if (ExactShortFloat(digits, end, &number)) {
    At<float>(record, f.offset) = minus ? -number : number;
    return true;
  }
  const auto read = std::from_chars(digits, end, number, std::chars_format::general);
  At<float>(record, f.offset) = read.ec != std::errc() ? 0.0f : minus ? -number : number;
  return read.ptr == end;
}

float FloatAsWritten(float value) {
  char text[400];
  FixedText(text, sizeof text, value, kFileDecimals);
  float read = 0.0f;
  RUSafeATOF(text, &read);
  return read;
}

TagIndex::TagIndex(const TagField* table, size_t count) : fields(table), byLetters(26 * 26 * 26, 0) {
  for (size_t i = 0; i < count; ++i) {
    if (!table[i].tag) continue;
    int slot = SlotOf(table[i].tag);
    if (slot >= 0)
      byLetters[static_cast<size_t>(slot)] = static_cast<uint16_t>(i + 1);
    else
      others.push_back(&table[i]);
  }
}

const TagField* TagIndex::FindOther(const char* tag5) const {
  for (const TagField* f : others)
    if (std::memcmp(f->tag, tag5, 5) == 0) return f;
  return nullptr;
}

}  // namespace corekit
