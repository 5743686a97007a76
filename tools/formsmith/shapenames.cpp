#include "shapenames.h"

#include "corekit/filetypes.h"

namespace formsmith {

namespace {

// Where the file's name starts.
size_t NameStart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

// The position of the file name's last '.', npos when it has none.
size_t EndingStart(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < NameStart(path) ? std::string::npos : dot;
}

}  // namespace

std::string FileNamePart(const std::string& path) { return path.substr(NameStart(path)); }

bool HasEnding(const std::string& path, const char* ending) {
  return RUFileHasEnding(FileNamePart(path).c_str(), ending) == 1;
}

std::string NewShapeName(const std::string& path) {
  return EndingStart(path) == std::string::npos ? path + ".rsf" : path;
}

std::string RavNameFor(const std::string& source) {
  const size_t dot = EndingStart(source);
  return dot == std::string::npos ? std::string() : source.substr(0, dot) + ".rav";
}

std::string ConverterFor(const std::string& source) {
  if (HasEnding(source, ".rav")) return "meshtrim_rpc.dll";
  if (HasEnding(source, ".x")) return "importx_rpc.dll";
  if (HasEnding(source, ".3ds")) return "import3ds_rpc.dll";
  return {};
}

}  // namespace formsmith
