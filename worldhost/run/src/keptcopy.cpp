#include "keptcopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "corekit/errorids.h"
#include "platform/sys/keptcopy.h"
#include "platform/sys/paths.h"
#include "report.h"
#include "worldnames.h"
#include "worldhost/messages.h"

namespace {

using platform::sys::FileIdentity;
using platform::sys::IdentityOf;
using platform::sys::KeepOutcome;

constexpr int kTypeShown = 2;

// A name in a folder, the folder known by what it is: every spelling of it (a link to the folder,
// "..") names the same file.
struct NameKey {
  FileIdentity folder;
  std::string leaf;
  bool operator==(const NameKey&) const = default;
};

// What the session knows of a name: the file a load read there, or the file the session's last
// save put there. One name, one file.
struct NamedFile {
  NameKey name;
  FileIdentity file;
  uid_t owner = geteuid();
  std::optional<platform::sys::FileGrant> grant;  // who that file let at it, when it could be seen
  bool saved = false;  // the session's first save over the name is behind: later saves keep nothing
  bool kept = false;   // and it kept the file it replaced as "<name>~"
};

// What the save under way came to before its rename, for its end.
struct Pending {
  NameKey name;
  bool kept = false;
  std::string cause;  // why a copy that was due was not kept
};

// A world's name as the session was given it (native), and the name in its folder it led to then.
struct Spelling {
  std::string given;
  NameKey name;
};

struct Session {
  std::vector<NamedFile> names;
  std::vector<Spelling> spellings;
  std::optional<Pending> pending;
};

Session& TheSession() {
  static Session session;
  return session;
}

std::optional<NameKey> KeyOf(const std::string& native) {
  const std::filesystem::path path(native);
  const std::filesystem::path folder = path.parent_path();
  struct stat st {};
  if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return std::nullopt;
  return NameKey{IdentityOf(st), path.filename().string()};
}

// Where the file is, whatever link led to it; empty when it cannot be known.
std::string RealPath(const std::string& native) {
  char* real = realpath(native.c_str(), nullptr);
  const std::string path = real ? real : "";
  std::free(real);
  return path;
}

// The name where the file is, whatever link led to it.
std::optional<NameKey> ResolvedKeyOf(const std::string& native) {
  const std::string real = RealPath(native);
  return real.empty() ? std::nullopt : KeyOf(real);
}

NamedFile* At(const NameKey& name) {
  std::vector<NamedFile>& names = TheSession().names;
  const auto found = std::find_if(names.begin(), names.end(), [&](const NamedFile& n) { return n.name == name; });
  return found == names.end() ? nullptr : &*found;
}

Spelling* SpellingOf(const std::string& given) {
  std::vector<Spelling>& spellings = TheSession().spellings;
  const auto found =
      std::find_if(spellings.begin(), spellings.end(), [&](const Spelling& s) { return s.given == given; });
  return found == spellings.end() ? nullptr : &*found;
}

void NoteSpelling(const std::string& given, const NameKey& name) {
  if (Spelling* there = SpellingOf(given)) there->name = name;
  else TheSession().spellings.push_back({given, name});
}

// The grant of the file at native while it is file.
std::optional<platform::sys::FileGrant> GrantIfStill(const std::string& native, const FileIdentity& file) {
  std::optional<platform::sys::FileGrant> grant = platform::sys::GrantOf(native);
  if (grant && !(grant->file == file)) grant.reset();
  return grant;
}

NamedFile& Note(const NamedFile& named) {
  if (NamedFile* there = At(named.name)) return *there = named;
  return TheSession().names.emplace_back(named);
}

// Whose the file a load read is: the owner of the file at path while it is that file, else the
// user's (whose file alone may then be kept).
uid_t OwnerOf(const std::string& path, const FileIdentity& file) {
  struct stat st {};
  return stat(platform::sys::NativePath(path).c_str(), &st) == 0 && IdentityOf(st) == file ? st.st_uid : geteuid();
}

std::string CopyName(const std::string& native) {
  return std::filesystem::path(platform::sys::KeptCopyPath(native)).filename().string();
}

// What stands at the name in place of the file that was loaded.
std::string WhatStandsThere(const std::string& native) {
  struct stat st {};
  if (lstat(native.c_str(), &st) != 0) return "something else";
  if (S_ISLNK(st.st_mode)) return st.st_uid == geteuid() ? "a link" : "another user's link";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (!S_ISREG(st.st_mode)) return "a pipe or a device";
  return st.st_uid == geteuid() ? "another file" : "another user's file";
}

std::string WhyNotKept(const platform::sys::KeepResult& result, const std::string& native) {
  const std::string copy = CopyName(native);
  switch (result.outcome) {
    case KeepOutcome::kGone: return "the file that was loaded is no longer there";
    case KeepOutcome::kNotAFile:
    case KeepOutcome::kOtherFile: return WhatStandsThere(native) + " stands in place of the file that was loaded";
    case KeepOutcome::kCopyReadOnly: return copy + " is marked read-only";
    case KeepOutcome::kCopyOthers: return copy + " is another user's";
    case KeepOutcome::kCopyNotAFile: return copy + " is no plain file";
    case KeepOutcome::kKept: return "";
    case KeepOutcome::kFailed: break;
  }
  return std::strerror(result.error ? result.error : EIO);
}

// The user hears of it at once: the save itself succeeded, and says nothing more.
void TellNotKept(const std::string& native, const std::string& cause) {
  const std::string comment = native + ": it was not kept as " + CopyName(native) + ": " + cause + ".";
  WHReport(corekit::enginemsg::kMsgNotKept, kTypeShown, comment.c_str());
  RAPCheckError();
}

}  // namespace

void WHNoteWorldFileRead(const std::string& path, const FileIdentity& file) {
  // The engine's own files (temporary and undo files) are no world of the user's.
  if (!WHIsWorldFileName(path.c_str())) return;
  const std::string native = platform::sys::NativePath(path);
  const std::string resolved = RealPath(native);
  const std::optional<NameKey> name = resolved.empty() ? std::nullopt : KeyOf(resolved);
  if (!name) return;
  NoteSpelling(native, *name);
  // Where the session saved already, the copy stays as its first save left it, whatever file a
  // load finds there now.
  const NamedFile* there = At(*name);
  NamedFile read{*name, file, OwnerOf(path, file), GrantIfStill(resolved, file)};
  if (there && there->saved) {
    read.saved = true;
    read.kept = there->kept;
  }
  Note(read);
}

bool WHKeepBeforeSave(const std::string& target) {
  Session& session = TheSession();
  session.pending.reset();
  const std::string native = platform::sys::NativePath(target);
  const std::optional<NameKey> name = KeyOf(native);
  if (!name) return false;
  Pending& pending = session.pending.emplace(Pending{.name = *name});
  // A copy is due only for the file a load read at the name before the session saved there; a
  // later save leaves the copy as the first one left it.
  const NamedFile* there = At(*name);
  if (!there || there->saved) return false;
  const platform::sys::KeepResult result = platform::sys::KeepFileAside(native, there->file, there->owner);
  pending.kept = result.outcome == KeepOutcome::kKept;
  pending.cause = WhyNotKept(result, native);
  return pending.kept;
}

void WHNoteSaveReplaced(const std::string& given, const std::string& target) {
  Session& session = TheSession();
  const std::string native = platform::sys::NativePath(target);
  const std::optional<NameKey> name = KeyOf(native);
  Pending done = session.pending.value_or(Pending{});
  session.pending.reset();
  if (!name) return;
  NoteSpelling(platform::sys::NativePath(given), *name);
  if (!(done.name == *name)) done = Pending{.name = *name};
  const NamedFile* there = At(*name);
  struct stat st {};
  const bool found = lstat(native.c_str(), &st) == 0;
  const FileIdentity file = found ? IdentityOf(st) : FileIdentity{};
  Note({*name, file, found ? st.st_uid : geteuid(), found ? GrantIfStill(native, file) : std::nullopt, true,
        done.kept || (there && there->kept)});
  if (!done.cause.empty()) TellNotKept(native, done.cause);
}

std::optional<platform::sys::KnownFile> WHKnownFile(const std::string& name) {
  const Spelling* spelled = SpellingOf(platform::sys::NativePath(name));
  if (!spelled) return std::nullopt;
  const NamedFile* there = At(spelled->name);
  return platform::sys::KnownFile{spelled->name.folder, there ? there->grant : std::nullopt};
}

std::string WHKeptCopyNotice(const std::string& path) {
  const std::optional<NameKey> name = ResolvedKeyOf(platform::sys::NativePath(path));
  const NamedFile* there = name ? At(*name) : nullptr;
  if (!there) return "";
  const std::string copy = there->name.leaf + "~";
  if (!there->saved) return "The first save keeps the file as loaded as " + copy + ".";
  if (there->kept) return "The file as it was before this session's first save is kept as " + copy + ".";
  return "";
}
