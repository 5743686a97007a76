#include "unpack/installerboxes.h"

namespace setup {

BoxText TextOf(InstallerBox box) {
  switch (box) {
    case InstallerBox::LibraryFailure:
      return {"Installing...",
              "A library call has failed.\n\nThis installation attempt is being abandoned.\n\nPlease check your "
              "disk space and available memory\nand then retry this installation."};
    case InstallerBox::Cancelled:
      return {kInstallerCaption,
              "Installation cancelled.\n\nThis software has not been installed on your computer.\n\nYou can re-run "
              "this program to install later."};
    case InstallerBox::PartiallyInstalled:
      return {kInstallerCaption,
              "This product is partially installed.\n\nNext, Setup is launched to\n\ncomplete installation."};
    case InstallerBox::CannotCreate:
      return {kInstallerCaption,
              "Install cannot create a file.\n\nThe file may already exist read-only\nor you may have run out of "
              "disk space.\nPlease check your disk space and retry."};
    case InstallerBox::CannotRead:
      return {kInstallerCaption,
              "Install cannot read a file.\n\nThe file may be missing from the installation.\nPlease check you have "
              "enough disk space and\nunzip the installation files again."};
    case InstallerBox::Checksum:
      return {kInstallerCaption,
              "Checksum failure.\n\nThe installation archive is corrupted.\nPlease check you have enough disk space "
              "and\nunzip the installation files again."};
  }
  return {"", ""};
}

}  // namespace setup
