#include "unpack/recordreader.h"

#include <algorithm>
#include <cctype>

namespace setup {

namespace {

constexpr int kMaxLengthDigits = 4;
constexpr size_t kMaxSizeDigits = 18;  // fits a 64-bit size

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

int RecordReader::Byte() {
  int c = std::fgetc(file_);
  if (c != EOF) ++offset_;
  return c;
}

ReadStatus RecordReader::ReadOne(std::string& tag, std::string& value) {
  tag.clear();
  value.clear();
  int c = Byte();
  if (c == EOF) return ReadStatus::End;
  tag.push_back(static_cast<char>(c));
  while (tag.size() < 5) {
    if ((c = Byte()) == EOF) return ReadStatus::Truncated;
    tag.push_back(static_cast<char>(c));
  }
  if (tag.front() != '[' || tag.back() != ']') return ReadStatus::Malformed;
  if ((c = Byte()) == EOF) return ReadStatus::Truncated;
  if (c != '[') return ReadStatus::Malformed;
  size_t length = 0;
  for (int digits = 0;; ++digits) {
    if ((c = Byte()) == EOF) return ReadStatus::Truncated;
    if (c == ']') break;
    if (digits == kMaxLengthDigits || !std::isdigit(c)) return ReadStatus::Malformed;
    length = length * 10 + static_cast<size_t>(c - '0');
  }
  value.resize(length);
  size_t got = std::fread(value.data(), 1, length, file_);
  offset_ += got;
  return got == length ? ReadStatus::Record : ReadStatus::Truncated;
}

ReadStatus RecordReader::Read(ArchiveRecord& record) {
  ReadStatus status = ReadOne(record.tag, record.value);
  if (status != ReadStatus::Record) return status;
  record.size = 0;
  if (record.tag == "[DIR]") {
    record.kind = ArchiveRecord::Kind::Folder;
  } else if (record.tag == "[CHK]") {
    record.kind = ArchiveRecord::Kind::End;
  } else if (record.tag == "[FIL]") {
    record.kind = ArchiveRecord::Kind::File;
    std::string sizeTag, size;
    status = ReadOne(sizeTag, size);
    if (status == ReadStatus::End) return ReadStatus::Truncated;
    if (status != ReadStatus::Record) return status;
    if (sizeTag != "[SIZ]" || !AllDigits(size) || size.size() > kMaxSizeDigits) return ReadStatus::Malformed;
    record.size = std::stoull(size);
  } else {
    record.kind = ArchiveRecord::Kind::Other;
  }
  return ReadStatus::Record;
}

}  // namespace setup
