// Whether a save of the user's world would take it at a place, judged before anything is written
// by the rules the save follows there (worldfiles.h, worldplace.h): the plan the session makes for
// the name (its folder still the one it knew, no read-only mark, no other user's link), the
// folder's leave to make the save's new file, and what stands at the name, which the save replaces
// where it is the world's own (or the file the Save As box asked about) and otherwise keeps
// beside it under a free "<name>.~N~"; either way the folder must let the user take the name from
// it. Save As offers only a place that takes the world, and the end offers Retry only where what
// refuses it is the user's to mend.
#pragma once

#include <string>

enum class WHSavePlace {
  kTakes,       // a save there takes the world
  kOnceMended,  // not as things stand, for a cause the user can mend there: their own read-only
                // mark or folder, every kept name taken, a folder missing
  kNever,       // nothing the user may change there lets it: the folder the session knew deleted,
                // moved or re-pointed; a read-only file or folder of another user's, or on a file
                // system mounted read-only; another user's link, or their file at the name in a
                // folder that keeps it to them
};

// The place a save of the user's world under the native name meets.
WHSavePlace WHJudgeSavePlace(const std::string& native);
