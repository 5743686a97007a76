#include "unpack/archivewriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "corekit/sha256.h"
#include "safefs/safefs.h"
#include "unpack/archivecheck.h"

namespace fs = std::filesystem;

namespace setup {

namespace {

void Record(std::ofstream& out, const char* tag, const std::string& value) {
  out << tag << '[' << value.size() << ']' << value;
}

bool WriteTree(std::ofstream& out, const fs::path& top, const fs::path& folder, std::string* why) {
  std::vector<fs::directory_entry> items{fs::directory_iterator(folder), fs::directory_iterator()};
  std::sort(items.begin(), items.end());
  for (const fs::directory_entry& item : items) {
    std::string rel = fs::relative(item.path(), top).string();
    std::replace(rel.begin(), rel.end(), '/', '\\');
    if (!RelativeParts(rel) || rel.size() > kMaxStoredValue) {
      *why = "name the installer would refuse: " + item.path().string();
      return false;
    }
    if (item.is_symlink()) {
      *why = "link: " + item.path().string();
      return false;
    }
    if (item.is_directory()) {
      Record(out, "[DIR]", rel);
      if (!WriteTree(out, top, item.path(), why)) return false;
    } else if (item.is_regular_file()) {
      Record(out, "[FIL]", rel);
      Record(out, "[SIZ]", std::to_string(item.file_size()));
      std::ifstream in(item.path(), std::ios::binary);
      if (item.file_size() > 0) out << in.rdbuf();  // streaming nothing would mark out failed
      if (!in || !out) {
        *why = "cannot copy " + item.path().string();
        return false;
      }
    } else {
      *why = "neither file nor folder: " + item.path().string();
      return false;
    }
  }
  return true;
}

std::string FileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  corekit::Sha256 hash;
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) hash.Add(buffer, static_cast<size_t>(in.gcount()));
  return hash.Hex();
}

}  // namespace

std::string CheckFileOf(const std::string& archive) {
  return archive.size() < 3 ? archive + "chk" : archive.substr(0, archive.size() - 3) + "chk";
}

bool WriteArchive(const std::string& folder, const std::string& archive, std::string* why) {
  std::string ignored;
  if (!why) why = &ignored;
  bool ok = false;
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    try {
      ok = out && WriteTree(out, folder, folder, why);
    } catch (const fs::filesystem_error& e) {
      *why = e.what();
    }
    if (ok) {
      Record(out, "[CHK]", "END");
      out.close();
      ok = static_cast<bool>(out);
    }
  }
  if (ok) {
    std::ofstream check(CheckFileOf(archive), std::ios::trunc);
    check << fs::file_size(archive) << "\n" << kDigestPrefix << FileSha256(archive) << "\n";
    check.close();
    ok = static_cast<bool>(check);
    if (!ok) *why = "cannot write the check file";
  }
  if (!ok) {
    std::error_code ec;
    fs::remove(archive, ec);
    fs::remove(CheckFileOf(archive), ec);
  }
  return ok;
}

}  // namespace setup
