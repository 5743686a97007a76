#include "saveplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/folderrights.h"
#include "platform/sys/keptcopy.h"
#include "worldplace.h"

namespace {

using platform::sys::HeldFolder;
using platform::sys::SaveTarget;

bool OnReadOnlyFileSystem(const HeldFolder& folder) {
  struct statvfs fs {};
  return fstatvfs(folder.Fd(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

// Whether the user may lift what keeps them out of a file or folder of that owner: their own, on a
// file system that takes writes.
WHSavePlace MendableBy(uid_t owner, const HeldFolder& folder) {
  return owner == geteuid() && !OnReadOnlyFileSystem(folder) ? WHSavePlace::kOnceMended : WHSavePlace::kNever;
}

WHSavePlace Refused(const SaveTarget& plan) {
  switch (plan.refusal) {
    case SaveTarget::Refusal::kFolderDeleted:
    case SaveTarget::Refusal::kFolderMoved:
    case SaveTarget::Refusal::kOtherFolder:
    case SaveTarget::Refusal::kOthersLink:
    case SaveTarget::Refusal::kKeptToOwners: return WHSavePlace::kNever;
    case SaveTarget::Refusal::kReadOnly:
      return plan.there && plan.place.folder ? MendableBy(plan.there->owner, *plan.place.folder) : WHSavePlace::kNever;
    default: return WHSavePlace::kOnceMended;
  }
}

}  // namespace

WHSavePlace WHJudgeSavePlace(const std::string& native) {
  const WHWorldSave save = WHPlanWorldSave(native, true);
  const SaveTarget& plan = save.plan;
  if (!plan.Allowed()) return Refused(plan);
  if (!plan.place.folder) return WHSavePlace::kOnceMended;
  const HeldFolder& folder = *plan.place.folder;
  // The save's new file is made beside the world's name.
  if (const int refusal = platform::sys::NewFileRefusal(folder); refusal != 0) {
    struct stat st {};
    if (refusal == EROFS || fstat(folder.Fd(), &st) != 0) return WHSavePlace::kNever;
    return MendableBy(st.st_uid, folder);
  }
  struct stat there {};
  if (fstatat(folder.Fd(), plan.place.leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return WHSavePlace::kTakes;
  // What stands at the name goes from it: replaced, or kept beside it.
  if (!platform::sys::MayMoveFrom(folder, there)) return WHSavePlace::kNever;
  if (S_ISREG(there.st_mode) && save.replaces(there)) return WHSavePlace::kTakes;
  return platform::sys::NumberedNameFree(folder, plan.place.leaf) ? WHSavePlace::kTakes : WHSavePlace::kOnceMended;
}
