/*
 * Writes a project to a text file, one tagged line to a field, and reads it back. Both directions
 * walk kFields, so the order of that table is the file's line order, and moving an entry changes
 * which line a field is looked for on. Writing builds the whole text in memory before it opens the
 * file; reading gives each line to one field and leaves the field at its default when the line
 * does not suit it.
 */
#include "recordkit/rmufile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <variant>
#include <vector>

#include "corekit/linereader.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"

namespace {

using TextField = std::string RMUProject::*;
using NumberField = int RMUProject::*;

// The kind of member pointer held decides whether the line is written and read as text or as a
// number.
struct Field {
  const char* tag;
  std::variant<TextField, NumberField> member;
};

// The lines of the file, in order.
const Field kFields[] = {
    {"[RMF]", &RMUProject::worldPath},     {"[RWQ]", &RMUProject::worldName},
    {"[BMX]", &RMUProject::right},         {"[BMY]", &RMUProject::bottom},
    {"[TPX]", &RMUProject::left},          {"[TPY]", &RMUProject::top},
    {"[FSC]", &RMUProject::fullScreen},    {"[CPF]", &RMUProject::projectFile},
    {"[ICF]", &RMUProject::iconFile},      {"[TIT]", &RMUProject::title},
    {"[GLX]", &RMUProject::graphicsLibrary}, {"[AEW]", &RMUProject::allowEdit},
    {"[ASW]", &RMUProject::allowSave},     {"[ANW]", &RMUProject::allowNewWorld},
    {"[SSH]", &RMUProject::startupHints},  {"[LYT]", &RMUProject::layout},
    {"[DMN]", &RMUProject::dragMouse},     {"[SMN]", &RMUProject::simpleMouse},
};

constexpr const char* kLineEnd = "\r\n";
constexpr size_t kSegmentHead = 16;  // "[TAG]" and "[length]"

// A line break would shift the fields after it, and the reader drops a text longer than
// kRMUMaxText, so neither is let into a file.
bool Writable(const std::string& text) {
  return text.size() <= kRMUMaxText && text.find_first_of("\r\n") == std::string::npos;
}

std::string Segment(const char* tag, const std::string& value) {
  std::vector<char> out(value.size() + kSegmentHead + 1);
  RUMkLineSegment(out.data(), tag, value.c_str(), nullptr);
  return out.data();
}

std::string Segment(const char* tag, int value) {
  // The 16 bytes beyond the head take the longest int, "-2147483648", which has 11 characters.
  char out[kSegmentHead + 16];
  RUMkNumSegment(out, tag, value, nullptr);
  return out;
}

// The value of tag on line, whole; false when the line does not carry it.
bool ValueOn(const std::string& line, const char* tag, std::string* value) {
  // A value is part of its line, so a buffer of the line's size plus a terminator can hold it
  // without cutting.
  std::vector<char> out(line.size() + 1);
  if (!RUExtractField(tag, line.c_str(), out.data(), static_cast<int>(line.size()))) return false;
  *value = out.data();
  return true;
}

}  // namespace

int RMUWriteProject(const char* path, const RMUProject& project) {
  if (!path || !*path) return 0;
  std::string text;
  for (const Field& field : kFields) {
    if (const auto* member = std::get_if<TextField>(&field.member)) {
      const std::string& value = project.**member;
      // Refusing here, before the file is opened, means an unsuitable text leaves the file at path
      // untouched.
      if (!Writable(value)) return 0;
      text += Segment(field.tag, value);
    } else {
      text += Segment(field.tag, project.*std::get<NumberField>(field.member));
    }
    text += kLineEnd;
  }
  platform::sys::ReplaceFile file;
  if (!file.Open(path, false)) return 0;
  if (std::fwrite(text.data(), 1, text.size(), file.File()) != text.size()) return 0;
  // Reached only once fwrite has taken the whole text, so a short write is never committed.
  return file.Commit() ? 1 : 0;
}

int RMUReadProject(const char* path, RMUProject* project) {
  if (!path || !*path || !project) return 0;
  // A folder or a device is no project (and a pipe would keep the read waiting).
  std::error_code error;
  // With the error argument a missing or unreadable path gives false instead of throwing, and
  // *project keeps its old contents.
  if (!std::filesystem::is_regular_file(platform::sys::NativePath(path), error)) return 0;
  std::unique_ptr<FILE, int (*)(FILE*)> file(platform::sys::OpenFile(path, "rb"), &std::fclose);
  return file ? RMUReadProjectFrom(file.get(), project) : 0;
}

// Reads on from the file's present position and leaves closing it to the caller. It returns 1 even
// for an empty file, with the project at its defaults.
int RMUReadProjectFrom(FILE* file, RMUProject* project) {
  if (!file || !project) return 0;
  *project = RMUProject{};
  std::string line;
  for (const Field& field : kFields) {
    if (!corekit::ReadTextLine(file, line, corekit::LinePolicy{corekit::kWholeLine, corekit::LongLine::Split}))
      break;  // a short file: the rest stays empty
    std::string value;
    // The line is used up even when its tag is wrong: if the third line lacks [BMX], right keeps
    // its default and [BMY] is still looked for on the fourth.
    if (!ValueOn(line, field.tag, &value)) continue;
    if (const auto* member = std::get_if<TextField>(&field.member)) {
      if (value.size() <= kRMUMaxText) project->**member = value;
    } else {
      int number = 0;
      if (RUSafeATOI(value.c_str(), &number)) project->*std::get<NumberField>(field.member) = number;
    }
  }
  return 1;
}
