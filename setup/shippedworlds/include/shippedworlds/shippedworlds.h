// The worlds an install ships, and what the user made of them since. Every install records the
// digest of each file it places in its worlds folder in "shipped.sha256" there ("<SHA-256>  <path
// in the worlds folder>" a line, as sha256sum writes them). A file there whose content differs from
// its record is the user's (a saved world): no install, update or removal replaces or deletes it.
// A newer shipped version lands beside it, under its name with ".new" appended, which the desktop
// never opens by itself (it opens worlds ending in ".rwq" only).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/shippedlist.h"
#include "platform/sys/heldfolder.h"

namespace setup {

inline constexpr std::string_view kWorldsFolder = "worlds";  // in the install folder
inline constexpr std::string_view kShippedWorldList = corekit::kShippedWorldList;
inline constexpr std::string_view kBesideShippedEnding = ".new";
// The record the uninstaller leaves in the worlds folder of the worlds it kept there, in the form
// of the shipped one.
inline constexpr std::string_view kKeptWorldList = "kept.sha256";

// The record of a worlds folder: digest by path in the folder ("/" between parts). Empty when the
// folder has none.
using WorldDigests = std::map<std::string, std::string>;
WorldDigests ReadWorldRecord(const std::filesystem::path& worldsFolder);

// The name in the worlds folder of a file given by its parts below the install folder; nothing for
// a file elsewhere and for the record itself.
std::optional<std::string> WorldNameBelowInstall(const std::vector<std::string>& parts);

// The SHA-256 of a plain file's content in lower-case hexadecimal; "" when it is no plain file or
// cannot be read.
std::string FileDigest(const std::filesystem::path& file);

// Whether the file `name` of the worlds folder holds what the user made: it is there and differs
// from what the record says was installed. Without a record of it, it counts as the user's unless
// it equals `shipped` (the digest of the version being installed; "" when there is none).
bool ChangedByUser(const std::filesystem::path& worldsFolder, const WorldDigests& record,
                   const std::string& name, const std::string& shipped = {});

// What placing or removing the shipped worlds did.
struct WorldsOutcome {
  std::vector<std::filesystem::path> placed;  // files written, the record included
  std::vector<std::filesystem::path> kept;    // the user's worlds left as they are
  std::string failure;                        // empty when every step succeeded
};

// Places the worlds the record of `from` names into `to`: each where it is missing or as it was
// installed; beside a changed one, under its name with ".new" appended. `to`'s record becomes
// `from`'s. Reports each step on `say`, naming the files.
WorldsOutcome PlaceShippedWorlds(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::vector<std::string>* say);

// Removes the worlds the record of `folder` names that are as installed, with what saves made
// beside them where the saves' record knows it as their own (RemoveProgramsCopy,
// RemoveProgramsPicture), the ".new" versions placed beside changed ones, and the record. Beside
// every world, changed or not, what its saves left unfinished goes (RemoveUnfinishedSaves);
// anything else at those names stays, said on `say`. The user's worlds stay, with what saves made
// beside them, each said on `say`, and so does a file of theirs at a removed world's "<world>~" or
// picture's name. Where the saves' record cannot be read (a settings store that is not the user's
// own, or is locked), that is said first: nothing is known by it. The copies and pictures the saves
// know as their own beside the worlds that stay are recorded in the programs' copy list, for the
// package's purge.
WorldsOutcome RemoveShippedWorlds(const std::filesystem::path& folder, std::vector<std::string>* say);

// Removes what saves of the world at place left unfinished beside it, by the rule the next save
// follows (platform/sys/replacefile.h): the save's new file and the new versions of the world's
// copy and picture, each known by the mark a save made it with, and, at "<world>.wsv", what a save
// of earlier versions left there (a whole world file older than the world). Anything else at those
// names stays, and so does what a keep of the copy cut short left (platform::sys::KeepLeftovers),
// which no save marks: the names that stay, sorted.
std::vector<std::string> RemoveUnfinishedSaves(const platform::sys::FilePlace& world);

// The record the package's removal leaves in the worlds folder of the copies "<world>~" and the
// pictures beside the worlds it kept that it found to be the saves' own, in the form of the shipped
// one: the purge, when no program is left to ask the saves' record, takes such a file only while it
// holds those bytes.
inline constexpr std::string_view kProgramsCopyList = "copies.sha256";

// What stood at the name beside a world where a save puts a file of its own (the copy "<world>~",
// the picture), and what became of it.
enum class SavedBeside {
  kNone,     // nothing stood there
  kRemoved,  // the file a save put there, removed
  kUsers,    // anything else: it stays
};
// Removes beside the world at place the copy a save kept of it ("<world>~"), the one file at that
// name the saves know as their own (corekit/savedrecord.h, the rule a save follows before it
// replaces it), with its record. Anything else there (a save the user kept there by hand, the
// backup `cp -b` made of their world, a file written into since, one whose record was lost, a link,
// a folder) stays. No program makes a "~" copy of a shipped picture, sound or shape: one there is
// someone's own.
SavedBeside RemoveProgramsCopy(const platform::sys::FilePlace& world);
// Removes beside the world at place the picture a save wrote of it (corekit::PictureNameBeside),
// where the saves' record knows it as that picture, unchanged, with its record. Anything else there
// (a photo written over it, a file put there with no record, a link, a folder) stays.
SavedBeside RemoveProgramsPicture(const platform::sys::FilePlace& world);

// What saves made or kept beside a world file, as it stands now: its kept copy and picture, and
// what they kept aside for the user under the names saves give them, "<world>.~N~", "<picture>~"
// and "<picture>.~N~" (N from 1 to 999). The plain files of those names, sorted.
std::vector<std::filesystem::path> KeptBesideWorld(const std::filesystem::path& world);

// Records the files the uninstaller kept in the worlds folder of an install that is gone (the
// worlds the user changed, with what their saves made and kept beside them), each by its digest,
// in the worlds folder's kept-world list (or another list of that form). False when it could not
// be written.
bool WriteKeptWorldRecord(const std::filesystem::path& worldsFolder, const std::vector<std::filesystem::path>& files,
                          std::string_view listName = kKeptWorldList);

// What of the install folder the uninstaller's record names as Talvo's kept worlds: each recorded
// file whose bytes are still those recorded, the record itself and the folders on the way to each
// recorded name; full paths ("/" between parts, folders without a final one). Empty without a
// record.
std::set<std::string> KeptWorldFiles(const std::filesystem::path& installFolder);

// Removes the uninstaller's record from the install folder's worlds folder, once an install has
// taken the worlds it names.
void ForgetKeptWorldRecord(const std::filesystem::path& installFolder);

}  // namespace setup
