// Unpacking the installation archive into the target folder, with progress and Cancel.
//
// Every record's path is checked (no empty, absolute, drive, "." or ".." part, no control byte,
// at most 255 bytes, at most 260 characters joined to the target) and walked from the target's
// descriptor without following links. A file is written to a new temporary file beside its place
// and renamed there when complete; outside the install folder it upgrades, an existing name stops
// the unpacking, said as such. A world of the worlds folder that the user changed since it was
// installed (inside an install, or kept by the uninstall of one) stays, and the archive's version
// lands beside it (shippedworlds.h). Only a final
// "[CHK]" record is success; a failed or cancelled run removes what it created and puts back the
// files it replaced, whose old contents wait under a hidden name until the end record. Every change goes into the target's journal first (unpackjournal.h), so
// that a run killed midway is undone by whoever uses the folder next; a run first repairs what a
// killed one left in its target.
#pragma once

#include <cstdio>
#include <string>

#include "unpack/installerboxes.h"

namespace setup {

// What the unpacking shows the user.
class UnpackUi {
 public:
  virtual ~UnpackUi() = default;
  virtual void Log(const std::string& line) = 0;
  virtual void Box(InstallerBox box) = 0;
  // A box of the installer's caption in words of its own: what stops the unpacking, named, and the
  // way on.
  virtual void Say(const std::string& text) = 0;
  // Lets the windows repaint and take the user's input, once per record.
  virtual void Pump() = 0;
  // Advances the progress by one record named text; false once the user has pressed Cancel.
  virtual bool Advance(const std::string& text) = 0;
};

struct UnpackOptions {
  // The install folder this unpacking upgrades (the registered one, or an install the target
  // holds); existing files are replaced only below it.
  std::string existingInstall;
};

// The next progress position: plus 4, back to 0 past 100.
int NextProgress(int position);

bool Unpack(const std::string& archive, const std::string& target, UnpackUi& ui, const UnpackOptions& options = {});
// The same from an archive already open (read from its start), as the archive check left it.
bool UnpackOpen(FILE* archive, const std::string& target, UnpackUi& ui, const UnpackOptions& options = {});

}  // namespace setup
