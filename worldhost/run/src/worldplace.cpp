#include "worldplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "corekit/talvoinfo.h"
#include "platform/sys/desktop.h"
#include "platform/sys/filefailure.h"
#include "platform/sys/folderrights.h"
#include "platform/sys/keptcopy.h"
#include "platform/sys/knownversion.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "platform/sys/settings.h"
#include "report.h"
#include "corekit/savedrecord.h"
#include "worldnames.h"
#include "worldhost/messages.h"

namespace {

using corekit::SavedKind;
using corekit::SavedRecord;
using platform::sys::FileGrant;
using platform::sys::FileIdentity;
using platform::sys::FilePlace;
using platform::sys::HeldFolder;
using platform::sys::IdentityOf;
using platform::sys::KeepOutcome;
using platform::sys::KnownVersion;
using platform::sys::SaveTarget;

constexpr int kTypeShown = 2;

// A descriptor the session holds of a file it read or wrote: the file keeps its number while it is
// held, even where the file system gives numbers of its own (FAT through FUSE). It only names the
// file (O_PATH), reached through the descriptor given, never through a name: the file read or
// written stays closed for every other purpose.
class Held {
 public:
  explicit Held(int fd) : fd_(Reopened(fd)) {}
  ~Held() {
    if (fd_ >= 0) close(fd_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  int Fd() const { return fd_; }

 private:
  static int Reopened(int fd) {
    if (fd < 0) return -1;
    const int held = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_PATH | O_CLOEXEC);
    return held >= 0 ? held : fcntl(fd, F_DUPFD_CLOEXEC, 3);
  }
  int fd_;
};

// A file the session knows at a place: what it is, whose, and its version as the session knew it:
// as the load read it, or as the save left it, its own steps on it behind.
struct SeenFile {
  FileIdentity file;
  uid_t owner = uid_t(-1);
  KnownVersion version;
  std::optional<FileGrant> grant;  // who it let at it, as its descriptor showed
  std::shared_ptr<const Held> held;
  std::optional<SavedRecord> bytes;  // what it held as the session knew it: as the load read it, or
                                     // as the save wrote it
};

bool Same(const SeenFile& a, const SeenFile& b) { return a.file == b.file && a.owner == b.owner; }

// What a save wrote, as Seen knows it.
enum class Written { kNo, kBySave };

// The file open as fd, as it stands, holding bytes as the session knows them. A file a save wrote
// is known by the version it has while it holds those bytes, now that the save's own steps on it
// (its mark, its rename) are behind; where it holds others, someone wrote into it at its name, and
// it is known by no version: nothing but its bytes tells it the session's.
// A save that still holds the bytes it wrote (held) has them compared rather than hashed again.
SeenFile Seen(int fd, const std::optional<SavedRecord>& bytes, Written written = Written::kNo,
              std::span<const char> held = {}) {
  SeenFile seen;
  struct stat st {};
  if (!platform::sys::KnownVersionOfOpenFile(fd, &seen.version, &st)) return seen;
  seen.file = IdentityOf(st);
  seen.owner = st.st_uid;
  if (written == Written::kBySave) {
    const std::optional<KnownVersion> holding = bytes ? corekit::VersionHolding(fd, *bytes, held) : std::nullopt;
    seen.version = holding.value_or(KnownVersion{seen.version.version, false});
  }
  seen.grant = platform::sys::GrantOfOpen(fd);
  seen.held = std::make_shared<const Held>(fd);
  seen.bytes = bytes;
  return seen;
}

// A file by what it is and whose.
struct OwnedFile {
  FileIdentity file;
  uid_t owner = uid_t(-1);
  bool operator==(const OwnedFile&) const = default;
};

// What the session knows of a place: the file a load read there, or the file its last save put
// there; and the world's picture beside it: a file of the user's the load found there, and what
// the session's last save wrote there. One name, one file.
struct KnownPlace {
  FilePlace place;
  SeenFile file;
  std::optional<OwnedFile> pictureFound{};         // not the picture this program wrote
  std::optional<SavedRecord> pictureWritten{};  // by a save of the session
  bool saved = false;  // the session's first save over the name is behind: later saves keep nothing
  bool kept = false;   // and it kept the file it replaced as "<name>~"
  std::optional<SavedRecord> loaded{};  // the bytes the load read, as it read them
  std::string copyMovedTo{};  // where a keep put what stood at "<name>~", until the user is told
};

// What the save under way came to before its file was put in place, for its end.
struct Pending {
  FilePlace place;
  bool kept = false;
  FileIdentity copy{};  // the file kept at "<name>~": the file loaded, or a copy streamed from it
  std::string cause{};  // why a copy that was due was not kept
};

// A world's name as the session was given it (native), and the place it led to then.
struct Spelling {
  std::string given;
  FilePlace place;
};

struct Session {
  std::vector<KnownPlace> places;
  std::vector<Spelling> spellings;
  std::optional<Pending> pending;
  bool unrecordedSaid = false;  // the user was told that the settings take no record of the saves
};

Session& TheSession() {
  static Session session;
  return session;
}

KnownPlace* At(const FilePlace& place) {
  std::vector<KnownPlace>& places = TheSession().places;
  const auto found =
      std::find_if(places.begin(), places.end(), [&](const KnownPlace& known) { return known.place.SameAs(place); });
  return found == places.end() ? nullptr : &*found;
}

// The folder the session holds already where it is the same folder: one descriptor per folder.
std::shared_ptr<const HeldFolder> Adopt(std::shared_ptr<const HeldFolder> folder) {
  for (const KnownPlace& known : TheSession().places)
    if (known.place.folder->Identity() == folder->Identity()) return known.place.folder;
  return folder;
}

const Spelling* SpellingOf(const std::string& given) {
  const std::vector<Spelling>& spellings = TheSession().spellings;
  const auto found =
      std::find_if(spellings.begin(), spellings.end(), [&](const Spelling& s) { return s.given == given; });
  return found == spellings.end() ? nullptr : &*found;
}

void NoteSpelling(const std::string& given, const FilePlace& place) {
  std::vector<Spelling>& spellings = TheSession().spellings;
  const auto found =
      std::find_if(spellings.begin(), spellings.end(), [&](const Spelling& s) { return s.given == given; });
  if (found != spellings.end()) found->place = place;
  else spellings.push_back({given, place});
}

void Note(KnownPlace known) {
  if (KnownPlace* there = At(known.place)) *there = std::move(known);
  else TheSession().places.push_back(std::move(known));
}

// The picture's name beside the world at a place.
FilePlace PictureBeside(const FilePlace& world) { return {world.folder, WHPictureName(world.leaf)}; }

// The copy's name beside the world at a place.
FilePlace CopyBeside(const FilePlace& world) { return {world.folder, platform::sys::KeptCopyName(world.leaf)}; }

// Whether the save under way at the place kept the file (as lstat shows it) as "<name>~" by a
// link: that file is the copy itself.
bool KeptByLink(const FilePlace& place, const struct stat& st) {
  const std::optional<Pending>& pending = TheSession().pending;
  return pending && pending->place.SameAs(place) && pending->kept && pending->copy == IdentityOf(st);
}

// Whether the name at a place holds the file (as lstat shows it) still, the same file of the same
// owner: what is written into the file, the name holds too.
bool NameHolds(const FilePlace& at, const struct stat& st) {
  struct stat there {};
  return fstatat(at.folder->Fd(), at.leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
         IdentityOf(there) == IdentityOf(st) && there.st_uid == st.st_uid;
}

// Whether "<name>~" beside the world at the place holds the file still.
bool CopyHolds(const FilePlace& place, const struct stat& st) { return NameHolds(CopyBeside(place), st); }

// The file of the user's at the picture's name beside the world, where it is not the picture this
// program wrote there.
std::optional<OwnedFile> UsersPictureAt(const FilePlace& world, const std::optional<SavedRecord>& written) {
  const FilePlace picture = PictureBeside(world);
  struct stat st {}, judged {};
  if (fstatat(picture.folder->Fd(), picture.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      corekit::HoldsProgramsPicture(picture, st, written, &judged))
    return std::nullopt;
  return OwnedFile{IdentityOf(st), st.st_uid};
}

bool Is(const struct stat& st, const SeenFile& seen) { return IdentityOf(st) == seen.file && st.st_uid == seen.owner; }

// Whether the file, as lstat shows it, holds what the session knew in it, as its version tells
// without reading it: a write since changes the time it was changed. Only a sealed version tells.
bool Unwritten(const struct stat& st, const SeenFile& seen) {
  return seen.version.sealed && platform::sys::UnwrittenSince(platform::sys::VersionOf(st), seen.version.version);
}

// The file the session holds, opened anew to read through its hold, wherever it stands now (the
// hold's own link leads to the very file held); -1 where it holds none or it cannot be read.
int OpenHeld(const SeenFile& seen) {
  if (!seen.held || seen.held->Fd() < 0) return -1;
  return open(("/proc/self/fd/" + std::to_string(seen.held->Fd())).c_str(),
              O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Whether the file, as lstat shows it, is the one the session holds and holds the bytes it knew in
// it, though its version moved or tells nothing (FAT through FUSE stamps a file with the time it was
// renamed, and keeps times too coarse to seal). Read through the session's own hold on it,
// wherever it stands.
bool HoldsSavedBytes(const struct stat& st, const SeenFile& seen) {
  if (!seen.bytes || static_cast<std::uint64_t>(st.st_size) != seen.bytes->size) return false;
  const int fd = OpenHeld(seen);
  if (fd < 0) return false;
  struct stat judged {};
  const bool holds = corekit::OpenFileHoldsBytes(fd, st, {*seen.bytes}, &judged);
  close(fd);
  return holds;
}

// What became of the copy kept at "<name>~": its record for the sessions to come, where it is the
// file as the session loaded it.
struct KeptCopyAsLeft {
  std::optional<SavedRecord> record;
  bool changed = false;  // it holds other bytes than the load read: written into since
};

// The copy kept at "<name>~" beside the world at place, as the save left it (done: the copy put
// there: the file loaded itself, or a copy streamed from it), judged by the bytes the load read
// (loaded), now that the save's own steps on it (the keep's link and rename, the put's mark) are
// behind: the program's own only where it holds those bytes still, read through the session's hold
// on the file loaded where the copy is that file. A file written into since the load (in place, as
// cp does, whatever time it was given after) is the user's: recorded as none, so that a later
// session keeps it. Nothing at all where the name holds another file by now.
KeptCopyAsLeft KeptCopyRecord(const FilePlace& place, const Pending& done, const KnownPlace& loaded) {
  const FilePlace at = CopyBeside(place);
  struct stat there {};
  if (fstatat(at.folder->Fd(), at.leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode) ||
      !(IdentityOf(there) == done.copy))
    return {};
  const int fd = done.copy == loaded.file.file
                     ? OpenHeld(loaded.file)
                     : platform::sys::OpenRegularAt(at.folder->Fd(), at.leaf.c_str(), corekit::kMostWorldFileBytes);
  if (fd < 0) return {};
  KeptCopyAsLeft left;
  struct stat st {};
  if (fstat(fd, &st) == 0 && IdentityOf(st) == done.copy && st.st_uid == geteuid()) {
    if (loaded.loaded) left.record = corekit::RecordAsLeft(fd, *loaded.loaded);
    left.changed = !left.record;
  }
  close(fd);
  return left;
}

// The folder part of a native name, as it names it.
std::string FolderNamed(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string CopyName(const FilePlace& place) { return platform::sys::KeptCopyName(place.leaf); }

// The path of a name beside a file, as the file's path names its folder.
std::string Beside(const std::string& file, const std::string& leaf) {
  const std::size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? leaf : file.substr(0, slash + 1) + leaf;
}

// A user as the user is told of them: their login name, else their number ("user 1234").
std::string OwnerName(uid_t owner) {
  const std::string name = platform::sys::UserNameOf(owner);
  return name.empty() ? "user " + std::to_string(owner) : name;
}

// What a file is and whose, in words: "another file", "another user's link (ann's)", "a folder".
std::string Described(mode_t type, uid_t owner) {
  if (type == 0) return "another file";  // gone before it could be looked at
  if (type == S_IFDIR) return "a folder";
  if (type != S_IFREG && type != S_IFLNK) return "a pipe or a device";
  const std::string what = type == S_IFLNK ? "link" : "file";
  if (owner == geteuid()) return type == S_IFLNK ? "a link" : "another file";
  return "another user's " + what + " (" + OwnerName(owner) + "'s)";
}

// What the user is told of a file that took the place of a save's file at file's name as it was put
// (put.replaced): what it is, whose, and the path it is kept under where it is not at the name; ""
// for none.
std::string WhatCame(const std::string& file, const platform::sys::PutResult& put) {
  if (!put.replaced) return "";
  const std::string kept = put.cameAs.empty() ? "" : "; it is kept as " + Beside(file, put.cameAs);
  return Described(put.cameType, put.cameOwner) + " replaced the save as it was put in place" + kept;
}

// What the user is told of what was written into the save's new file as it stood at file's name a
// moment, before it went back (put.writtenAs): where it is kept.
std::string WrittenIntoTheNewFile(const std::string& file, const platform::sys::PutResult& put) {
  return "what was written into the new file as it stood there a moment is kept as " + Beside(file, put.writtenAs);
}

// What the user is told of a file of theirs at the picture's name that is not the world's picture.
std::string NotTheWorldsPicture(const std::string& image) {
  return image + ": not this world's picture; it stays as it is";
}

// What the file found at the world's name, which the save kept beside it or left there (put), is to
// the session that knew the place as before (known): the file its last save wrote there, written
// into since; either, opened for writing by another program as the save was to replace it; or the file
// it loaded, no longer held by the copy kept of it as the save began. Said as what follows the world's path (file), which what
// became of it follows in turn; "" for any other file, which is said by what it is.
std::string KnownFileFound(const std::string& file, const FilePlace& place, const KnownPlace& known,
                           const platform::sys::PutResult& put) {
  if (!(put.keptFile == known.file.file) || put.keptOwner != known.file.owner) return "";
  if (put.foundWritten) return " was opened for writing by another program as this save replaced it";
  if (known.saved) return " was changed by another program since it was saved here";
  return ", as this session loaded it, is no longer held by " + Beside(file, CopyName(place)) +
         " (removed or replaced meanwhile)";
}

// What stands at the name in place of the file that was loaded.
std::string WhatStandsThere(const FilePlace& place) {
  struct stat st {};
  if (fstatat(place.folder->Fd(), place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "something else";
  return Described(st.st_mode & S_IFMT, st.st_uid);
}


// The comment: the world's path, then what is said of it; where both would not fit, what is said
// alone where that names the world's path itself (as the path of a file kept beside it does),
// begun as the paragraph it is below the message.
std::string Said(const std::string& file, const std::string& rest) {
  const std::string whole = file + ": " + rest;
  if (whole.size() <= CTalvoInfo::kMostComment || rest.find(file) == std::string::npos) return whole;
  std::string alone = rest;
  if (!alone.empty()) alone[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(alone[0])));
  return alone;
}

// The comment: the world's path, then what is said of it (rest, begun with its own " " or ", ");
// where both would not fit, "It" in the path's place.
std::string SaidOfIt(const std::string& file, const std::string& rest) {
  const std::string whole = file + rest;
  return whole.size() <= CTalvoInfo::kMostComment ? whole : "It" + rest;
}

// Why a file in the place's folder could not be moved or linked to a name beside it, as error says.
std::string WhyNotMoved(int error, const FilePlace& place) {
  struct stat folder {};
  if ((error == EPERM || error == EACCES) && fstat(place.folder->Fd(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0)
    return "only the file's owner or the folder's owner may move it in this folder";
  if (platform::sys::IsFullError(error)) return "its folder is full (" + std::string(std::strerror(error)) + ")";
  return std::strerror(error ? error : EIO);
}

// Why the file loaded at the place (file, as the user named it) was not kept as its copy.
std::string WhyNotKept(const platform::sys::KeepResult& result, const FilePlace& place, const std::string& file) {
  switch (result.outcome) {
    case KeepOutcome::kGone: return "the file that was loaded is no longer there";
    case KeepOutcome::kNotAFile:
    case KeepOutcome::kOtherFile: return WhatStandsThere(place) + " stands in place of the file that was loaded";
    case KeepOutcome::kCopyOthers: return "what stands at that name is another user's";
    case KeepOutcome::kCopyNotAFile: return "what stands at that name is no plain file";
    case KeepOutcome::kCopyNotMoved:
      return "the file that stands there is not the copy this program kept there, and it could not be kept beside it: " +
             (result.error == EEXIST ? "every name from " + Beside(file, place.leaf) + ".~1~ to .~" +
                                           std::to_string(platform::sys::kMostKeptNames) + "~ is taken"
                                     : WhyNotMoved(result.error, place));
    case KeepOutcome::kKept: return "";
    case KeepOutcome::kFailed: break;
  }
  return std::strerror(result.error ? result.error : EIO);
}

// Why a file found at the world's name could not be kept beside it.
std::string WhyNotAside(const platform::sys::PutResult& put, const FilePlace& place, const std::string& file) {
  if (put.error == EEXIST)
    return "every name from " + Beside(file, place.leaf) + ".~1~ to .~" +
           std::to_string(platform::sys::kMostKeptNames) + "~ is taken";
  return WhyNotMoved(put.error, place);
}

// The user hears of it at once: the save itself succeeded, and says nothing more.
void Tell(unsigned int message, const std::string& comment) {
  WHReport(message, kTypeShown, comment.c_str());
  RAPCheckError();
}

// Records a file a save left at a place as the program's, for the sessions to come; where the save
// left none of its own there (record: none), whatever was recorded there goes. Where the user's
// settings cannot take the record, the user is told, once a session, that the sessions to come will
// keep what this one left as files of theirs.
void RecordForLater(const FilePlace& at, SavedKind kind, const std::optional<SavedRecord>& record) {
  if (record && corekit::StoreRecord(at, kind, *record)) return;
  corekit::ForgetRecord(at, kind);
  Session& session = TheSession();
  if (!record || !record->version || session.unrecordedSaid) return;
  session.unrecordedSaid = true;
  Tell(corekit::enginemsg::kMsgSavesNotRecorded,
       platform::sys::SettingsFailureText(platform::sys::LastSettingsFailure()) +
           ": the sessions to come keep what this one's saves leave beside its worlds as files of yours.");
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What the user is told of a world file of another user's that they may write: whose it is, and
// what a save of it does there, as the save's own plan finds the place: the saves are the user's
// own files, new files of the folder (within the user's umask, or the folder's default ACL), or
// they are refused there, for the cause the save gives, and Save as... is the way on.
WHWhoseFile WhoseFile(const std::string& path, const SeenFile& file, int fd, const HeldFolder& folder) {
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
  if (file.owner == geteuid() || !file.grant || faccessat(AT_FDCWD, byDescriptor.c_str(), W_OK, 0) != 0) return {};
  const std::string owner = OwnerName(file.owner);
  const SaveTarget plan = WHPlanWorldSave(platform::sys::NativePath(path), true).plan;
  const std::string refused = !plan.Allowed()                               ? plan.Cause()
                              : platform::sys::NewFileRefusal(folder) != 0 ? "its folder refuses new files"
                                                                          : "";
  if (!refused.empty())
    return {path + " belongs to " + owner + ": " + refused +
                ", so your saves of it are refused here; Save as... keeps the world in a file of your own.",
            true};
  const mode_t now = file.grant->mode & 0777;
  bool byAcl = false;
  const mode_t saved = platform::sys::NewFileModeIn(folder, &byAcl) & now;
  return {path + " belongs to " + owner + ": your saves of it are files of your own, mode " + ModeText(saved) +
          (byAcl ? " as the folder's default ACL allows" : " as your umask allows") +
          (saved == now ? "" : ", not " + ModeText(now) + " as it is now") + "."};
}

}  // namespace

WHWorldFileOpened::~WHWorldFileOpened() {
  if (fd >= 0) close(fd);
}

void WHOpenWorldFile(const std::string& path, WHWorldFileOpened* opened) {
  // The engine's own files (temporary and undo files) are no world of the user's.
  if (!WHIsWorldFileName(path.c_str())) return;
  SaveTarget found = platform::sys::ResolveSave(platform::sys::NativePath(path), true);
  // Reached through another user's link, or in no folder to be had: read by its name, and known
  // to no save.
  if (!found.Allowed() || !found.place.folder) return;
  found.place.folder = Adopt(found.place.folder);
  opened->place = found.place;
  opened->fd = platform::sys::OpenRegularAt(found.place.folder->Fd(), found.place.leaf.c_str(),
                                            corekit::kMostWorldFileBytes);
  if (opened->fd < 0) opened->error = errno;
}

WHWhoseFile WHNoteWorldFileRead(const std::string& path, const WHWorldFileOpened& opened, const SavedRecord& bytes) {
  if (!opened.place.folder || opened.fd < 0) return {};
  NoteSpelling(platform::sys::NativePath(path), opened.place);
  const SeenFile file = Seen(opened.fd, bytes);
  KnownPlace read{opened.place, file};
  read.loaded = bytes;
  const KnownPlace* there = At(opened.place);
  // Where the session saved already, the copy stays as its first save left it, whatever file a
  // load finds there now; and what it wrote as the picture stays recorded.
  if (there && there->saved) {
    read.saved = true;
    read.kept = there->kept;
  }
  if (there) read.pictureWritten = there->pictureWritten;
  read.pictureFound = UsersPictureAt(opened.place, read.pictureWritten);
  // Said once: a reload of the file the session knows says nothing new. What a save does there is
  // judged as the session now knows the place.
  const bool said = there && Same(there->file, read.file);
  Note(std::move(read));
  return said ? WHWhoseFile{} : WhoseFile(path, file, opened.fd, *opened.place.folder);
}

std::shared_ptr<const HeldFolder> WHWorldFolderHeld(const std::string& path) {
  const Spelling* spelled = SpellingOf(platform::sys::NativePath(path));
  return spelled ? spelled->place.folder : nullptr;
}

WHWorldSave WHPlanWorldSave(const std::string& name, bool session) {
  WHWorldSave save;
  save.session = session;
  // A link found where the session knows a file of its own was put there since: it is found in
  // the world's place, never followed.
  save.plan =
      platform::sys::ResolveSave(name, true, [session](const FilePlace& place) { return session && At(place); });
  SaveTarget& plan = save.plan;
  save.replaces = [](const struct stat&) { return false; };
  if (!session) {
    // The engine's own file, at a name of its own: whatever stands there goes.
    platform::sys::PlanGrant(plan);
    save.replaces = [](const struct stat&) { return true; };
    return save;
  }
  // The name the world was loaded or saved under leads to the folder the session holds for it, or
  // the save says what became of that folder.
  if (const Spelling* spelled = SpellingOf(name); spelled && plan.Allowed()) {
    const HeldFolder& held = *spelled->place.folder;
    const bool nowhere = !plan.place.folder && (plan.error == ENOENT || plan.error == ENOTDIR);
    if ((plan.place.folder && !(plan.place.folder->Identity() == held.Identity())) || nowhere) {
      plan.Refuse(held.Deleted() ? SaveTarget::Refusal::kFolderDeleted
                  : nowhere      ? SaveTarget::Refusal::kFolderMoved
                                 : SaveTarget::Refusal::kOtherFolder,
                  FolderNamed(name));
      return save;
    }
  }
  if (!plan.place.folder) return save;
  plan.place.folder = Adopt(plan.place.folder);
  const KnownPlace* known = At(plan.place);
  // Only a file of the user's own decides who may read the save: one of another user's that the
  // session loaded gives no more than one found there since.
  platform::sys::PlanGrant(plan, known && known->file.owner == geteuid() ? known->file.grant : std::nullopt);
  if (!plan.Allowed()) return save;
  if (known) {
    // The file the session loaded there, as it stands (its first save keeps it as "<name>~": where
    // it kept it by a link, only while that name holds it still, so that no user's removal of the
    // copy meanwhile leaves it in no file), or the file its last save wrote, as that save left it.
    const SeenFile file = known->file;
    const bool loaded = !known->saved;
    const FilePlace place = plan.place;
    save.replaces = [file, loaded, place](const struct stat& st) {
      if (!Is(st, file)) return false;
      if (loaded) return !KeptByLink(place, st) || CopyHolds(place, st);
      return Unwritten(st, file) || HoldsSavedBytes(st, file);
    };
    // Whatever is written into the file loaded as it goes, its copy holds.
    save.keptBeside = [place](const struct stat& st) { return KeptByLink(place, st) && CopyHolds(place, st); };
    save.pictureIsTheWorlds = true;
    return save;
  }
  // A name the session never knew: the file that stood there as the save began (the one the Save
  // As box asked about), and that world's picture beside it.
  if (const std::optional<FileGrant> there = plan.there) {
    save.replaces = [there](const struct stat& st) { return IdentityOf(st) == there->file && st.st_uid == there->owner; };
    save.pictureIsTheWorlds = true;
  }
  return save;
}

bool WHKeepBeforeSave(const WHWorldSave& save) {
  Session& session = TheSession();
  session.pending.reset();
  const FilePlace& place = save.plan.place;
  if (!save.session || !place.folder) return false;
  Pending& pending = session.pending.emplace(Pending{.place = place});
  // A copy is due only for the file a load read at the name before the session saved there; a
  // later save leaves the copy as the first one left it.
  KnownPlace* there = At(place);
  if (!there || there->saved) return false;
  // What stands at the copy's name gives way only where it is the copy this program kept there, as
  // it was judged; a file of the user's there is kept beside it first.
  const std::optional<struct stat> recorded = corekit::ProgramsCopyBeside(place);
  const platform::sys::CopyGivesWay givesWay = [recorded](const struct stat& now) {
    return recorded && platform::sys::SameAsJudged(now, *recorded);
  };
  std::string earlier;
  const platform::sys::KeepResult result =
      platform::sys::KeepFileAside(*place.folder, place.leaf, there->file.file, there->file.owner, givesWay, &earlier);
  pending.kept = result.outcome == KeepOutcome::kKept;
  pending.copy = result.placed;
  pending.cause = WhyNotKept(result, place, save.plan.file);
  if (!earlier.empty()) there->copyMovedTo = earlier;
  return pending.kept;
}

void WHNoteSaveReplaced(const std::string& name, const WHWorldSave& save, int fd, std::span<const char> held,
                        const std::optional<SavedRecord>& bytes, const platform::sys::PutResult& put) {
  Session& session = TheSession();
  Pending done = session.pending.value_or(Pending{});
  session.pending.reset();
  const FilePlace& place = save.plan.place;
  if (!save.session || !place.folder) return;
  NoteSpelling(name, place);
  if (!done.place.SameAs(place)) done = Pending{.place = place};
  const KnownPlace* there = At(place);
  // For the sessions to come, the copy kept as the save left it (the save's own steps changed its
  // version): the program's to replace while it stays so. A copy that someone opened for writing
  // as the save took the file from the world's name (it went as the copy holds it) is theirs.
  KeptCopyAsLeft keptCopy;
  bool openedAsTaken = false;  // held open for writing as it went, holding what the load read then
  if (done.kept && there) {
    keptCopy = KeptCopyRecord(place, done, *there);
    if (put.foundWritten && put.keptAs.empty() && !keptCopy.changed) {
      keptCopy = {std::nullopt, true};
      openedAsTaken = true;
    }
    RecordForLater(CopyBeside(place), SavedKind::kCopy, keptCopy.record);
  }
  const std::string copyMovedTo = there ? there->copyMovedTo : "";
  // What the file found at the name was to the session before this save.
  const std::string known = there && !put.keptAs.empty() ? KnownFileFound(save.plan.file, place, *there, put) : "";
  Note(KnownPlace{place,
                  Seen(fd, bytes, Written::kBySave, held),
                  there ? there->pictureFound : std::nullopt,
                  there ? there->pictureWritten : std::nullopt,
                  true,
                  done.kept || (there && there->kept)});
  const std::string& file = save.plan.file;
  if (!copyMovedTo.empty()) {
    const std::string copy = CopyName(place);
    // Where the file loaded was changed since, what the copy holds is said next.
    Tell(corekit::enginemsg::kMsgKeptAside,
         Said(file, "the file at " + copy + " was not the copy this program kept there: it is kept as " +
                        Beside(file, copyMovedTo) +
                        (done.kept && !keptCopy.changed ? ", and " + copy + " holds the file as this session loaded it."
                                                        : ".")));
  }
  if (keptCopy.changed) {
    // As editors warn of a file changed on disk: what it held is the user's, kept, and said at once.
    const std::string what = openedAsTaken
                                 ? " was opened for writing by another program as this save replaced it: what it holds"
                                 : " was changed by another program since it was loaded: what it held";
    Tell(corekit::enginemsg::kMsgKeptAside, SaidOfIt(file, what + " is kept as " + Beside(file, CopyName(place)) + "."));
  }
  if (!known.empty()) {
    Tell(corekit::enginemsg::kMsgKeptAside,
         SaidOfIt(file, known + ": what it held is kept as " + Beside(file, put.keptAs) + "."));
  } else if (!put.keptAs.empty()) {
    // Where the first save's copy was due, the file loaded was gone: the one found is said to
    // stand in its place.
    const std::string where = done.cause.empty() ? " stood in its place, neither loaded nor saved here"
                                                 : " stood in place of the file loaded";
    Tell(corekit::enginemsg::kMsgKeptAside, Said(file, Described(put.keptType, put.keptOwner) + where +
                                                           ": it is kept as " + Beside(file, put.keptAs) + "."));
  } else if (!done.cause.empty()) {
    const std::string copy = Beside(file, CopyName(place));
    const std::string whole = file + ": it was not kept as " + copy + ": " + done.cause + ".";
    // Where the two paths do not fit, the cause comes first: no cut takes it.
    Tell(corekit::enginemsg::kMsgNotKept, whole.size() <= CTalvoInfo::kMostComment
                                               ? whole
                                               : done.cause + ": it was not kept as " + copy + ".");
  }
}

std::string WHFoundFileCause(const WHWorldSave& save, const platform::sys::PutResult& put) {
  const std::string& file = save.plan.file;
  std::string cause;
  if (put.leftAlone || !put.keptAs.empty()) {
    // The first save, where the file loaded was gone before it could be kept: the one found stands
    // in its place.
    const std::optional<Pending>& pending = TheSession().pending;
    const bool firstSave = pending && pending->place.SameAs(save.plan.place) && !pending->cause.empty();
    const std::string what = Described(put.keptType, put.keptOwner);
    const KnownPlace* there = At(save.plan.place);
    if (const std::string known = there ? KnownFileFound(file, save.plan.place, *there, put) : ""; !known.empty())
      return SaidOfIt(file, known +
                                (put.leftAlone ? "; it stays there, as it cannot be kept beside it: " +
                                                     WhyNotAside(put, save.plan.place, file)
                                               : ": what it held is kept as " + Beside(file, put.keptAs)) +
                                (put.replaced ? "; " + WhatCame(file, put) : "") +
                                (put.writtenAs.empty() ? "" : "; " + WrittenIntoTheNewFile(file, put)));
    if (put.leftAlone)
      cause = what + (firstSave ? " stands in place of the file loaded" : " stands in its place, neither loaded nor saved here") +
              "; it stays there, as it cannot be kept beside it: " + WhyNotAside(put, save.plan.place, file);
    else
      cause = what + (firstSave ? " stood in place of the file loaded" : " stood in its place, neither loaded nor saved here") +
              ": it is kept as " + Beside(file, put.keptAs);
  }
  // Where a file that came is kept is said first: the file found stays where the user sees it.
  if (put.replaced) cause = WhatCame(file, put) + (cause.empty() ? "" : "; " + cause);
  if (!put.writtenAs.empty()) cause += (cause.empty() ? "" : "; ") + WrittenIntoTheNewFile(file, put);
  return cause.empty() ? "" : Said(file, cause);
}

std::string WHPictureName(const std::string& world) { return corekit::PictureNameBeside(world); }

WHPictureThere WHJudgePicture(const WHWorldSave& save) {
  WHPictureThere there;
  there.goes = [](const struct stat&) { return false; };
  const FilePlace& place = save.plan.place;
  if (!place.folder) return there;
  const FilePlace picture = PictureBeside(place);
  const std::string image = WHPictureName(save.plan.file);
  const int folder = place.folder->Fd();
  struct stat st {};
  if (fstatat(folder, picture.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return there;  // nothing there
  const mode_t type = st.st_mode & S_IFMT;
  if (type != S_IFREG && type != S_IFLNK) {
    there.stays = image + ": not a plain file";
    return there;
  }
  // Another user's file or link, or a link of the user's: nothing the picture may take the place
  // of, nor the user's to move aside for it.
  if (st.st_uid != geteuid()) {
    there.stays = image + ": " + Described(type, st.st_uid) + " stands there; it stays as it is";
    return there;
  }
  if (type == S_IFLNK) {
    there.stays = NotTheWorldsPicture(image);
    return there;
  }
  if (!(st.st_mode & S_IWUSR) || faccessat(folder, picture.leaf.c_str(), W_OK, 0) != 0) {
    there.stays = image + ": the file is read-only";
    return there;
  }
  const KnownPlace* known = save.session ? At(place) : nullptr;
  const std::optional<SavedRecord> written = known ? known->pictureWritten : std::nullopt;
  struct stat judged {};
  if (corekit::HoldsProgramsPicture(picture, st, written, &judged)) {
    // Replaced only as it was judged, or where it holds the picture's bytes still (a file system
    // that numbers its files anew as the kernel forgets them moves a file's version unwritten):
    // bytes written into it since make it the user's again.
    there.goes = [judged, picture, written](const struct stat& now) {
      struct stat again {};
      return platform::sys::SameAsJudged(now, judged) || corekit::HoldsProgramsPicture(picture, now, written, &again);
    };
    return there;
  }
  if (!save.pictureIsTheWorlds) {
    there.stays = NotTheWorldsPicture(image);
    return there;
  }
  // The user's picture: kept beside it first, and then it may go from the name.
  const OwnedFile users{IdentityOf(st), st.st_uid};
  there.keep = users.file;
  there.goes = [users](const struct stat& now) { return OwnedFile{IdentityOf(now), now.st_uid} == users; };
  return there;
}

bool WHKeepPicture(const WHWorldSave& save, WHPictureThere& there, std::string* why) {
  const FilePlace& place = save.plan.place;
  if (!there.keep || !place.folder) return true;
  const FilePlace picture = PictureBeside(place);
  const std::string image = WHPictureName(save.plan.file);
  std::string keptAs;
  const platform::sys::KeepResult result =
      platform::sys::KeepFileUnderFreeName(*place.folder, picture.leaf, *there.keep, geteuid(), &keptAs);
  // Gone since: nothing of the user's is replaced.
  if (result.outcome == KeepOutcome::kGone) return true;
  if (result.outcome != KeepOutcome::kKept) {
    std::string cause;
    if (result.outcome != KeepOutcome::kFailed)
      cause = "another file took its place meanwhile";
    else if (result.error == EEXIST)
      cause = "every name from " + platform::sys::KeptCopyPath(image) + " and " + image + ".~1~ to .~" +
              std::to_string(platform::sys::kMostKeptNames) + "~ is taken";
    else
      cause = WhyNotMoved(result.error, place);
    *why = Said(image, "it could not be kept beside it (" + cause + "); it stays as it is");
    return false;
  }
  // Kept by a link: the file goes from the picture's name only while the name it is kept under
  // holds it still, whatever the user did with that name meanwhile; what is written into it as it
  // goes, that name holds.
  there.keptAs = keptAs;
  const FilePlace kept{place.folder, keptAs};
  const auto keptThere = [kept](const struct stat& st) { return NameHolds(kept, st); };
  there.goes = [goes = there.goes, keptThere](const struct stat& st) { return goes(st) && keptThere(st); };
  there.keptBeside = keptThere;
  const KnownPlace* known = At(place);
  const bool found = known && known->pictureFound && known->pictureFound->file == *there.keep;
  Tell(corekit::enginemsg::kMsgPictureKept,
       Said(image, (found ? "the picture that stood beside the world when it was loaded is kept as "
                          : "the file that stood there was not the picture the world was last saved with; it is kept as ") +
                       Beside(image, keptAs) + "."));
  return true;
}

void WHNotePictureWritten(const WHWorldSave& save, int fd, const std::vector<char>& bytes) {
  const FilePlace& place = save.plan.place;
  if (!save.session || !place.folder) return;
  // Only what the save wrote, checked now that its rename is behind: bytes written into the picture
  // once it had its name are the user's.
  const std::optional<SavedRecord> record =
      corekit::RecordAsLeft(fd, corekit::SavedRecordOf(bytes.data(), bytes.size()), bytes);
  if (KnownPlace* there = At(place)) there->pictureWritten = record;
  // For the sessions to come; one that finds no record keeps the picture, as the user's.
  RecordForLater(PictureBeside(place), SavedKind::kPicture, record);
}

std::string WHPictureFoundFileCause(const std::string& image, const WHPictureThere& there,
                                    const platform::sys::PutResult& put) {
  // What stays at the name: the file the save judged, opened for writing as it was put or no longer
  // kept where the save kept it; else a file of the user's that is no world's picture.
  std::string stays = NotTheWorldsPicture(image);
  if (put.foundWritten)
    stays = image + ": it was opened for writing by another program as the save was to replace it; it stays as it is";
  else if (!there.keptAs.empty() && there.keep && put.keptFile == *there.keep)
    stays = image + ": it is no longer kept as " + Beside(image, there.keptAs) +
            " (removed or replaced meanwhile); it stays as it is";
  std::string cause = put.leftAlone        ? stays
                      : put.keptAs.empty() ? ""
                                           : image + ": the file that stood there is kept as " + Beside(image, put.keptAs);
  if (put.replaced) cause = image + ": " + WhatCame(image, put) + (cause.empty() ? "" : "; " + cause);
  if (!put.writtenAs.empty())
    cause = (cause.empty() ? image + ": " : cause + "; ") + WrittenIntoTheNewFile(image, put);
  return cause;
}

std::string WHKeptCopyNotice(const std::string& path) {
  const Spelling* spelled = SpellingOf(platform::sys::NativePath(path));
  const KnownPlace* there = spelled ? At(spelled->place) : nullptr;
  if (!there) return "";
  const std::string copy = CopyName(there->place);
  if (!there->saved) return "The first save keeps the file as loaded as " + copy + ".";
  if (there->kept) return "The file as it was before this session's first save is kept as " + copy + ".";
  return "";
}
