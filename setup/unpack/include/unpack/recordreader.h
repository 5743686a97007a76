// The installation archive ("setuplaunch.eia"): a plain sequence of tagged records, each a
// five-byte tag ("[DIR]", "[FIL]", "[SIZ]", "[CHK]"), a length of at most four decimal digits in
// brackets and that many bytes of value. "[FIL]" is followed by "[SIZ]" and the file's bytes;
// "[CHK]" ends the archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace setup {

struct ArchiveRecord {
  enum class Kind { Folder, File, End, Other };
  Kind kind = Kind::Other;
  std::string tag;    // "[DIR]" ...
  std::string value;  // a path relative to the target folder, or the end record's text
  uint64_t size = 0;  // File: the bytes that follow
};

enum class ReadStatus {
  Record,     // a well-formed record
  End,        // the archive ends before a record begins
  Malformed,  // a record that breaks the format, a "[FIL]" without "[SIZ]", a size not all digits
  Truncated,  // the archive ends inside a record
};

// Reads records strictly forward from a stream the caller owns; the contents of a file are left
// for the caller to copy before the next Read.
class RecordReader {
 public:
  explicit RecordReader(FILE* archive) : file_(archive) {}
  ReadStatus Read(ArchiveRecord& record);
  // Bytes consumed so far.
  uint64_t Offset() const { return offset_; }

 private:
  ReadStatus ReadOne(std::string& tag, std::string& value);
  int Byte();

  FILE* file_;
  uint64_t offset_ = 0;
};

}  // namespace setup
