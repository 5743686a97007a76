/*
 * Installs, updates and removes a folder of shipped worlds, telling the user's files from the
 * install's by SHA-256 digest: a list in the folder records the digest of each world as installed,
 * and a file that matches neither that list nor the version being shipped counts as changed.
 * PlaceShippedWorlds and RemoveShippedWorlds both walk such a list and put that question to
 * ChangedByUser for each world, collecting paths in a WorldsOutcome and report lines in the
 * caller's vector. New files go in through ReplaceFile, with their mode set before the rename.
 * What saves put beside a world is judged through a held folder, and a second list names what of
 * it stayed after a removal.
 */
#include "shippedworlds/shippedworlds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "corekit/savedrecord.h"
#include "corekit/sha256.h"
#include "corekit/shippedlist.h"
#include "platform/sys/installfolders.h"
#include "platform/sys/keptcopy.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "platform/sys/settings.h"
#include "recordkit/wholeworld.h"

namespace fs = std::filesystem;

namespace setup {

namespace {

// Both read loops take a read shorter than this as the end of the file, so the buffer must stay
// exactly this size.
constexpr std::size_t kCopyChunk = 64 * 1024;
constexpr std::string_view kWorldEnding = ".rwq";

using File = std::unique_ptr<FILE, decltype(&std::fclose)>;

// The result is empty when the file cannot be opened, and fclose does not run on an empty one, so
// callers need only test it.
File OpenPlain(const fs::path& path) {
  return File(platform::sys::OpenRegularFile(path.string(), platform::sys::kAnySize), &std::fclose);
}

// Puts an install's file in place in one rename, its owner's alone to write in whatever the folder
// hands down (installfolders.h).
bool PutInstallFile(platform::sys::ReplaceFile& out) {
  // The mode is set through the open descriptor before Commit, so the file does not appear under
  // its final name with another mode.
  return platform::sys::SetInstallFileMode(fileno(out.File())) && out.Commit();
}

// Copies a plain file over another (or to a new one) in one rename.
bool CopyOver(const fs::path& from, const fs::path& to) {
  File in = OpenPlain(from);
  platform::sys::ReplaceFile out;
  if (!in || !out.Open(to.string(), false)) return false;
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    // A file of 150000 bytes comes in reads of 65536, 65536 and 18928, and the short third one
    // ends the loop. One of exactly 131072 bytes takes a third read of 0 bytes to end it.
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (got > 0 && std::fwrite(buffer.data(), 1, got, out.File()) != got) return false;
    if (got < buffer.size()) break;
  }
  // A short read can also be a read error. Without the ferror test a copy cut off halfway would be
  // committed over the target.
  return !std::ferror(in.get()) && PutInstallFile(out);
}

// A path that is already gone counts as success, as fs::remove sets no error for it. The callers
// rely on this and pass names that may never have existed.
bool RemoveFile(const fs::path& path) {
  std::error_code error;
  fs::remove(path, error);
  return !error;
}

std::string Beside(const fs::path& file, std::string_view ending) { return file.string() + std::string(ending); }

// The file's place in its folder; none when the folder cannot be opened.
std::optional<platform::sys::FilePlace> PlaceOf(const fs::path& file) {
  // The folder is held open so that later steps can name the file relative to its descriptor and
  // stay in that folder even if the path to it is changed meanwhile.
  std::shared_ptr<const platform::sys::HeldFolder> folder = platform::sys::HeldFolder::Open(file.parent_path().string());
  if (!folder) return std::nullopt;
  return platform::sys::FilePlace{std::move(folder), file.filename().string()};
}

// Removes the file at the name beside the world at place where a save put a file of that kind, when
// judge finds it to be that file: while the name holds the file judged, as it was judged. Its record
// goes with it.
SavedBeside RemoveJudged(const platform::sys::FilePlace& world, const std::string& name, corekit::SavedKind kind,
                         std::optional<struct stat> (*judge)(const platform::sys::FilePlace&)) {
  if (!world.folder) return SavedBeside::kNone;
  const int folder = world.folder->Fd();
  struct stat st {};
  // A link is looked at itself and not followed. Only a missing name is kNone; any other error is
  // answered as kUsers, so that the file is reported as kept and not passed over in silence.
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? SavedBeside::kNone : SavedBeside::kUsers;
  // judge hands back the stat of the file it examined, and the name is looked up again just before
  // the unlink. A file put at the name while judge was reading differs from that stat, so it stays
  // and is reported as the user's.
  const std::optional<struct stat> judged = judge(world);
  if (!judged || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !platform::sys::SameAsJudged(st, *judged))
    return SavedBeside::kUsers;
  if (::unlinkat(folder, name.c_str(), 0) != 0) return errno == ENOENT ? SavedBeside::kNone : SavedBeside::kUsers;
  // The record is dropped only after the unlink succeeded: a file that stays keeps its record and
  // can still be recognised later.
  corekit::ForgetRecord({world.folder, name}, kind);
  return SavedBeside::kRemoved;
}

// What saves of the world at place (its path: world) left unfinished beside it goes; anything else
// at those names stays, said on `say`.
void RemoveUnfinishedSavesOf(const platform::sys::FilePlace& place, const fs::path& world, WorldsOutcome* outcome,
                             std::vector<std::string>* say) {
  // The names returned are those that stayed, not those removed, so each one is reported as kept.
  for (const std::string& name : RemoveUnfinishedSaves(place)) {
    outcome->kept.push_back(world.parent_path() / name);
    say->push_back("Kept " + outcome->kept.back().string() + ", not known as what a save of " + place.leaf +
                   " left unfinished");
  }
}

// Where the saves' record of the user running the removal cannot be read, that said: no copy or
// picture beside a world is known as a save's by it then.
void SayIfRecordUnread(std::vector<std::string>* say) {
  using platform::sys::SettingsRoot;
  if (platform::sys::CheckSettingsStore(SettingsRoot::CurrentUser, platform::sys::SettingsUse::Read) ==
      platform::sys::SettingsStatus::Ok)
    return;
  say->push_back("The saves' records were not read: " +
                 platform::sys::SettingsFailureText(platform::sys::LastSettingsFailure()));
}

}  // namespace

// An empty result stands for no record. As the source of an install that is a failure; in the
// target folder it means a first install, where a file already at a world's name counts as changed
// unless it equals the shipped one.
WorldDigests ReadWorldRecord(const fs::path& worldsFolder) { return corekit::ReadShippedWorldList(worldsFolder.string()); }

// Takes a path below the install folder, split into parts, and gives the name as the list writes
// it: kWorldsFolder, "TALVO480", "desktop480.rwq" becomes "TALVO480/desktop480.rwq". The list
// itself lies in the same folder but is no world, so it gives none.
std::optional<std::string> WorldNameBelowInstall(const std::vector<std::string>& parts) {
  if (parts.size() < 2 || parts.front() != kWorldsFolder) return std::nullopt;
  std::string name;
  for (size_t i = 1; i < parts.size(); ++i) name += (i > 1 ? "/" : "") + parts[i];
  if (name == kShippedWorldList) return std::nullopt;
  return name;
}

// An empty string means that the file could not be opened or read to its end. A file of no bytes
// still has a digest, so the two cannot be confused.
std::string FileDigest(const fs::path& file) {
  File in = OpenPlain(file);
  if (!in) return {};
  corekit::Sha256 digest;
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
    digest.Add(buffer.data(), got);
    if (got < buffer.size()) break;
  }
  return std::ferror(in.get()) ? std::string() : digest.Hex();
}

// With A recorded at the last install and B shipped now, a file holding A is an untouched old
// version and one holding B is already current; neither is changed. A file holding C is. A missing
// file is not changed either, which is why an install puts back a world the user deleted.
bool ChangedByUser(const fs::path& worldsFolder, const WorldDigests& record, const std::string& name,
                   const std::string& shipped) {
  const fs::path file = worldsFolder / name;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(file, error))) return false;
  const std::string now = FileDigest(file);
  if (now.empty()) return true;  // what cannot be read is not ours to replace
  const auto recorded = record.find(name);
  if (recorded != record.end() && now == recorded->second) return false;
  return now != shipped;
}

// Gathers what stays from three sources: leftovers of saving the world, of replacing its copy or
// picture, and of a keep of the copy. The names are relative to the world's folder and sorted, so
// the report does not depend on which source found them.
std::vector<std::string> RemoveUnfinishedSaves(const platform::sys::FilePlace& world) {
  if (!world.folder) return {};
  const platform::sys::HeldFolder& folder = *world.folder;
  const std::string copy = platform::sys::KeptCopyName(world.leaf);
  std::vector<std::string> left = platform::sys::RemoveSaveTempLeftovers(
      folder, world.leaf, std::string(corekit::kWorldSaveEnding), recordkit::HoldsWholeWorld);
  for (const std::string& beside : {copy, corekit::PictureNameBeside(world.leaf)}) {
    const std::vector<std::string> more = platform::sys::RemoveReplacementLeftovers(folder, beside);
    left.insert(left.end(), more.begin(), more.end());
  }
  const std::vector<std::string> keeps = platform::sys::KeepLeftovers(folder, copy);
  left.insert(left.end(), keeps.begin(), keeps.end());
  std::sort(left.begin(), left.end());
  return left;
}

// Uses the same judge that RemoveShippedWorlds asks about a changed world, so a copy listed there
// as the saves' own is one that would be removed here.
SavedBeside RemoveProgramsCopy(const platform::sys::FilePlace& world) {
  return RemoveJudged(world, platform::sys::KeptCopyName(world.leaf), corekit::SavedKind::kCopy,
                      corekit::ProgramsCopyBeside);
}

SavedBeside RemoveProgramsPicture(const platform::sys::FilePlace& world) {
  return RemoveJudged(world, corekit::PictureNameBeside(world.leaf), corekit::SavedKind::kPicture,
                      corekit::ProgramsPictureBeside);
}

// Goes by names alone and asks no record. For desktop480.rwq it finds desktop480.rwq~,
// desktop480.bmp, desktop480.bmp~ and the numbered names of the world and the picture. A folder
// that cannot be opened gives an empty list.
std::vector<fs::path> KeptBesideWorld(const fs::path& world) {
  std::vector<fs::path> kept;
  if (world.extension() != kWorldEnding) return kept;
  const std::string leaf = world.filename().string();
  const std::string picture = fs::path(world).replace_extension(".bmp").filename().string();
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(world.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    const bool beside = name == platform::sys::KeptCopyName(leaf) || name == picture ||
                        name == platform::sys::KeptCopyName(picture) || platform::sys::IsNumberedName(name, leaf) ||
                        platform::sys::IsNumberedName(name, picture);
    std::error_code ignored;
    // is_regular_file follows links, so a link to a plain file has to be ruled out separately.
    if (beside && entry.is_regular_file(ignored) && !entry.is_symlink(ignored)) kept.push_back(entry.path());
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// Writes the line form of the shipped list, digest, two spaces and relative path, so that
// ReadShippedWorldList can read it back. The relative path is worked out from the text of the
// paths alone, so files must be built from the same worldsFolder. A file that cannot be read is
// left out without failing the call.
bool WriteKeptWorldRecord(const fs::path& worldsFolder, const std::vector<fs::path>& files, std::string_view listName) {
  std::string text;
  for (const fs::path& file : files) {
    const std::string digest = FileDigest(file);
    if (!digest.empty()) text += digest + "  " + file.lexically_relative(worldsFolder).generic_string() + "\n";
  }
  platform::sys::ReplaceFile out;
  return out.Open((worldsFolder / listName).string(), false) &&
         std::fwrite(text.data(), 1, text.size(), out.File()) == text.size() && PutInstallFile(out);
}

std::set<std::string> KeptWorldFiles(const fs::path& installFolder) {
  std::set<std::string> kept;
  // Drops a trailing slash, so that the length compared in the loop below is that of the folder's
  // own path.
  const fs::path install = installFolder.has_filename() ? installFolder : installFolder.parent_path();
  const fs::path worlds = install / kWorldsFolder;
  const WorldDigests record = corekit::ReadShippedWorldList(worlds.string(), kKeptWorldList);
  if (record.empty()) return kept;
  kept.insert((worlds / kKeptWorldList).generic_string());
  for (const auto& [name, digest] : record) {
    const fs::path file = worlds / name;
    if (FileDigest(file) == digest) kept.insert(file.generic_string());
    // Climbs from the file towards the install folder, which is itself left out. With install
    // /opt/x and a file /opt/x/w/a/b.rwq it adds /opt/x/w/a and /opt/x/w, then stops at /opt/x,
    // whose 6 characters are not more than 6. The set absorbs folders shared by several worlds.
    for (fs::path folder = file.parent_path(); folder.native().size() > install.native().size();
         folder = folder.parent_path())
      kept.insert(folder.generic_string());
  }
  return kept;
}

void ForgetKeptWorldRecord(const fs::path& installFolder) {
  const fs::path record = installFolder / kWorldsFolder / kKeptWorldList;
  std::error_code error;
  // Only a plain file is removed; a link or a folder at that name stays.
  if (fs::is_regular_file(fs::symlink_status(record, error))) RemoveFile(record);
}

// The first failure ends the install with the old record still in place. On a second run the
// worlds already copied match the shipped digest and the rest match the old record, so none of
// them is mistaken for the user's change.
WorldsOutcome PlaceShippedWorlds(const fs::path& from, const fs::path& to, std::vector<std::string>* say) {
  WorldsOutcome outcome;
  const WorldDigests shipped = ReadWorldRecord(from);
  if (shipped.empty()) {
    outcome.failure = "No list of shipped worlds: " + (from / kShippedWorldList).string();
    return outcome;
  }
  const WorldDigests installed = ReadWorldRecord(to);
  for (const auto& [name, digest] : shipped) {
    const fs::path source = from / name;
    fs::path target = to / name;
    std::error_code error;
    platform::sys::MakeInstallFolders(target.parent_path().string());
    const bool changed = ChangedByUser(to, installed, name, digest);
    // A shipped version an earlier install left beside a world the user has since deleted or put
    // back is stale: the world in its place is the shipped one.
    const fs::path stale = Beside(target, kBesideShippedEnding);
    if (!changed && fs::is_regular_file(fs::symlink_status(stale, error)) && !RemoveFile(stale)) {
      outcome.failure = "Cannot remove " + stale.string();
      return outcome;
    }
    if (changed) {
      // The user's path must be noted before target is turned to the name beside it, since from
      // here on target is where the shipped version is written.
      outcome.kept.push_back(target);
      target = Beside(target, kBesideShippedEnding);
      say->push_back("Kept " + outcome.kept.back().string() + ", changed since it was installed; the shipped one is beside it: " +
                     target.string());
    } else if (FileDigest(target) == digest) {
      // Files already up to date count as placed too, so outcome.placed names what belongs to the
      // install and not just what this run wrote.
      outcome.placed.push_back(target);
      say->push_back("Up-to-date: " + target.string());
      continue;
    }
    if (!CopyOver(source, target)) {
      outcome.failure = "Cannot install " + source.string() + " as " + target.string();
      return outcome;
    }
    outcome.placed.push_back(target);
    say->push_back("Installing: " + target.string());
  }
  // The record goes last: until then a new install compares with what the last one left.
  const fs::path record = to / kShippedWorldList;
  if (!CopyOver(from / kShippedWorldList, record)) {
    outcome.failure = "Cannot install " + record.string();
    return outcome;
  }
  outcome.placed.push_back(record);
  say->push_back("Installing: " + record.string());
  return outcome;
}

// Unlike placing, a failure here does not stop the work: the remaining worlds are still handled,
// and outcome.failure holds the last one met.
WorldsOutcome RemoveShippedWorlds(const fs::path& folder, std::vector<std::string>* say) {
  WorldsOutcome outcome;
  const WorldDigests installed = ReadWorldRecord(folder);
  if (!installed.empty()) SayIfRecordUnread(say);
  std::vector<fs::path> saved;  // the saves' own copies and pictures beside the worlds that stay
  for (const auto& [name, digest] : installed) {
    const fs::path world = folder / name;
    // There is no place for a listed file that is not a world, or when its folder cannot be
    // opened. The steps that deal with what saves left are then skipped, and the file itself is
    // still handled.
    const std::optional<platform::sys::FilePlace> place =
        world.extension() == kWorldEnding ? PlaceOf(world) : std::nullopt;
    const fs::path copy = platform::sys::KeptCopyPath(world.string());
    const fs::path picture = corekit::PictureNameBeside(world.string());
    // The shipped version an install put beside a changed world goes in either case, even when the
    // world itself stays.
    std::vector<fs::path> gone{Beside(world, kBesideShippedEnding)};
    // This has to come before the world is removed, because a leftover at the .wsv name is judged
    // by being older than the world.
    if (place) RemoveUnfinishedSavesOf(*place, world, &outcome, say);
    if (ChangedByUser(folder, installed, name)) {
      outcome.kept.push_back(world);
      say->push_back("Kept " + world.string() + ", changed since it was installed, with what its saves made beside it");
      if (place && corekit::ProgramsCopyBeside(*place)) saved.push_back(copy);
      if (place && corekit::ProgramsPictureBeside(*place)) saved.push_back(picture);
    } else {
      gone.push_back(world);
      // What a save made beside the world goes with it only as the saves know it as their own.
      const auto keptIfUsers = [&](SavedBeside what, const fs::path& file, const std::string& known) {
        // A copy or picture that was removed, or was never there, needs no line.
        if (what != SavedBeside::kUsers) return;
        outcome.kept.push_back(file);
        say->push_back("Kept " + file.string() + ", not known as " + known);
      };
      const std::string of = world.filename().string();
      if (place) {
        keptIfUsers(RemoveProgramsCopy(*place), copy, "the copy a save of " + of + " kept");
        keptIfUsers(RemoveProgramsPicture(*place), picture, "the picture a save of " + of + " made");
      }
    }
    for (const fs::path& file : gone)
      if (!RemoveFile(file)) outcome.failure = "Cannot remove " + file.string();
  }
  if (!RemoveFile(folder / kShippedWorldList)) outcome.failure = "Cannot remove " + (folder / kShippedWorldList).string();
  // The list is written afresh from this run. When nothing was saved the old one is removed
  // instead, and its absence is no failure.
  const bool listed = saved.empty() ? RemoveFile(folder / kProgramsCopyList)
                                    : WriteKeptWorldRecord(folder, saved, kProgramsCopyList);
  if (!listed) outcome.failure = "Cannot write " + (folder / kProgramsCopyList).string();
  return outcome;
}

}  // namespace setup
