// The installer's message boxes (OK only, no owner): their captions and texts.
#pragma once

namespace setup {

enum class InstallerBox { LibraryFailure, Cancelled, PartiallyInstalled, CannotCreate, CannotRead, Checksum };

// The caption of the boxes about the unpacking and the installed software.
constexpr const char* kInstallerCaption = "Software Installation";

struct BoxText {
  const char* caption;
  const char* text;
};

BoxText TextOf(InstallerBox box);

}  // namespace setup
