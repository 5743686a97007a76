// A folder known by its descriptor, not by a name. Opened once, it stays the folder it was whatever
// is renamed, re-pointed or removed meanwhile, and every file a save makes, reads back, keeps or
// renames there is named relative to it (openat, renameat, linkat): no step of a save looks a path
// up again. While it is held the kernel keeps it, so that even a file system whose inode numbers
// are its own (FAT through FUSE) goes on telling it by the same number.
#pragma once

#include <memory>
#include <string>

#include "platform/sys/readfile.h"

namespace platform::sys {

class HeldFolder {
 public:
  // The folder a native path names (links followed as the kernel follows them); null, with errno,
  // when it is no folder that can be opened.
  static std::shared_ptr<const HeldFolder> Open(const std::string& native);
  // The folder open as fd (a caller that reached it its own way, say without following links),
  // which it then owns, named path in messages; null, with errno, when fd is no folder (fd closed).
  static std::shared_ptr<const HeldFolder> Adopt(int fd, std::string path);
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  int Fd() const { return fd_; }
  const FileIdentity& Identity() const { return identity_; }
  // The path it was opened by, as the user named it: for messages.
  const std::string& Path() const { return path_; }
  // Where the system says it is now ("" when it cannot tell): what write fences judge.
  std::string WhereNow() const;
  // Whether it was deleted since it was opened: no name leads to it any more.
  bool Deleted() const;

 private:
  HeldFolder(int fd, const FileIdentity& identity, std::string path);
  int fd_;
  FileIdentity identity_;
  std::string path_;
};

// A name in a held folder: where a file stands or a save puts one.
struct FilePlace {
  std::shared_ptr<const HeldFolder> folder;
  std::string leaf;

  // The folder's path and the name, for messages and for callers that hand the file on by name.
  std::string Path() const;
  // The same name in the same folder, however either was reached.
  bool SameAs(const FilePlace& other) const {
    return folder && other.folder && folder->Identity() == other.folder->Identity() && leaf == other.leaf;
  }
};

// Makes a rename into the folder durable (syncs it); false when it could not.
bool SyncFolder(const HeldFolder& folder);

}  // namespace platform::sys
