#include "unpack/installerconfig.h"

#include <cstdio>

#include "corekit/linereader.h"
#include "corekit/segments.h"
#include "platform/sys/paths.h"

namespace setup {

void ReadInstallerConfig(const std::string& path, InstallerConfig& config, std::vector<std::string>* notes) {
  constexpr size_t kLineChars = 259;
  const struct {
    const char* tag;
    std::string InstallerConfig::*field;
  } kFields[] = {{"[APP]", &InstallerConfig::title},
                 {"[HDR]", &InstallerConfig::header},
                 {"[FTR]", &InstallerConfig::footer},
                 {"[PRP]", &InstallerConfig::preparing},
                 {"[SPH]", &InstallerConfig::splash}};
  FILE* file = platform::sys::OpenFile(path, "r");
  if (!file) return;
  std::string line;
  while (corekit::ReadTextLine(file, line, {kLineChars, corekit::LongLine::Drop})) {
    for (const auto& f : kFields) {
      if (line.compare(0, 5, f.tag) != 0) continue;
      std::string value(kLineChars + 1, '\0');
      if (!RUExtractField(f.tag, line.c_str(), value.data(), static_cast<int>(kLineChars))) break;
      value.resize(std::char_traits<char>::length(value.c_str()));
      if (value.size() > kMaxConfigValue) {
        size_t keep = kMaxConfigValue;  // never inside a character
        while (keep > 0 && (static_cast<unsigned char>(value[keep]) & 0xC0) == 0x80) --keep;
        value.resize(keep);
        if (notes) notes->push_back(std::string("Configuration value cut to 128 characters: ") + f.tag);
      }
      config.*(f.field) = value;
      break;
    }
  }
  std::fclose(file);
}

}  // namespace setup
