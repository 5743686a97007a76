// The archive's record reader on any bytes: every record is read and every file's contents skipped.
#include <cstdint>
#include <cstdio>

#include "unpack/recordreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;
  setup::RecordReader reader(in);
  setup::ArchiveRecord record;
  while (reader.Read(record) == setup::ReadStatus::Record && record.kind != setup::ArchiveRecord::Kind::End) {
    if (record.kind == setup::ArchiveRecord::Kind::File && std::fseek(in, static_cast<long>(record.size % (1u << 20)), SEEK_CUR) != 0) break;
  }
  std::fclose(in);
  return 0;
}
