// What a part of the running world holds as its world file holds it: a block for each room and
// each item, the statement rows of the items (each item its own copy), and the statement files a
// load of it reads (each file once, however many items name it). A load lets in so much and no
// more (corekit/contentbounds.h). The counts are kept as things change rather than by a walk of
// the world, so that an addition, a REPLACE or a save is weighed against the bounds at the cost
// of its own size: an item counts its own block, rows and statement file, a room its own block and
// its items', the world its rooms' and the user's statement file of its record. An item's
// statements set its rows (worldhost/itemrunstate.h); the lists of rooms and items join and leave
// their members' counts as they link them in and out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "worldhost/statementtally.h"

struct tagHeldCount {
  long blocks = 0;
  long rows = 0;
  std::uint64_t statementBytes = 0;  // of the distinct statement files
  // The bytes of the world's file as a save would write it: never counted as things change (an
  // item's position alone changes them), only weighed whole where a door asks (0 elsewhere).
  std::uint64_t fileBytes = 0;
};

class CRHeldCount {
 public:
  explicit CRHeldCount(long ownBlocks = 0) : held_{ownBlocks, 0} {}
  ~CRHeldCount() { Leave(); }
  CRHeldCount(const CRHeldCount&) = delete;
  CRHeldCount& operator=(const CRHeldCount&) = delete;

  // Its own and all that counts in it.
  const tagHeldCount& Held() const { return held_; }
  long Rows() const { return held_.rows; }
  long OwnRows() const { return ownRows_; }
  const CRStatementFileTally& StatementFiles() const { return files_; }
  // Its own rows are now rows (an item's statements changed); its totals follow.
  void SetRows(long rows) {
    Add({0, rows - ownRows_});
    ownRows_ = rows;
  }
  // Its own statement file is now file, or none; its totals follow.
  void SetStatementFile(const std::optional<tagStatementFileWeight>& file);
  const std::optional<tagStatementFileWeight>& OwnStatementFile() const { return ownFile_; }
  // From now on it counts in total's (and in whatever total counts in), no longer in any other's.
  void Join(CRHeldCount* total);
  void Leave();
  // Whether it counts in total's now.
  bool CountsIn(const CRHeldCount* total) const { return total && total_ == total; }

 private:
  void Add(const tagHeldCount& delta) {
    for (CRHeldCount* count = this; count; count = count->total_) {
      count->held_.blocks += delta.blocks;
      count->held_.rows += delta.rows;
    }
  }
  // Names file `names` times more here and in every total above.
  void AddFile(const tagStatementFileWeight& file, long names);

  tagHeldCount held_;
  long ownRows_ = 0;
  CRStatementFileTally files_;
  std::optional<tagStatementFileWeight> ownFile_;
  CRHeldCount* total_ = nullptr;
};

// The first bound of a load that a world file holding `held` is past, its rooms and items before
// its statement rows and their files' bytes, and those before the file's own bytes; kNone while a
// load lets it in. A load's count of rooms and items, a save and an addition at run time all ask
// this, so that none of them lets in what another refuses.
enum class ELoadBound { kNone, kBlocks, kRows, kStatementBytes, kFileBytes };
ELoadBound WHLoadBoundPassed(const tagHeldCount& held);
// What the bound lets in no more than: "more than 12000 rooms and items", "more than 100000
// statement rows", "statement files of more than 16777216 bytes", "a file of more than 16 MiB".
std::string WHLoadBoundText(ELoadBound bound);
// Why the running world refuses an addition past the bound: "the world would hold more than 12000
// rooms and items", "the world's items would hold more than ...", "the world would name statement
// files of more than ...", "the world's file would be larger than 16 MiB"; a save says "it" and
// "its" for the world.
std::string WHWouldHoldText(ELoadBound bound, const std::string& world = "the world",
                            const std::string& its = "the world's");
