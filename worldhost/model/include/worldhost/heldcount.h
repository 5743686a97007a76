// What a part of the running world holds as its world file holds it: a block for each room and
// each item, the statement rows of the items (each item its own copy), the statement files a load
// of it reads (each file once, however many items name it), and the bytes its blocks take as a
// save writes them. A load lets in so much and no more (corekit/contentbounds.h). The counts are
// kept as things change rather than by a walk of the world, so that an addition, a REPLACE or a
// save is weighed against the bounds at the cost of its own size: an item counts its own block,
// rows, statement file and bytes, a room its own block and bytes and its items', the world its
// rooms' and the user's statement file and the bytes of its record. An item's statements set its
// rows (worldhost/itemrunstate.h); the lists of rooms and items join and leave their members'
// counts as they link them in and out.
//
// A block's bytes change with what it holds, often without a door (a move, a statement replaced, a
// room's zones): whatever changes a block asks for it to be weighed again (WeighAgain), and it is,
// by its owner's weigher, before the bytes of what it counts in are next read (WeighPending). So a
// door costs what changed since the last, not the whole world.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "worldhost/statementtally.h"

struct tagHeldCount {
  long blocks = 0;
  long rows = 0;
  std::uint64_t statementBytes = 0;  // of the distinct statement files
  // The bytes of the world's file as a save would write it, where a bound is asked about them (0
  // elsewhere; the bytes kept as things change are CRHeldCount::Bytes).
  std::uint64_t fileBytes = 0;
};

class CRHeldCount {
 public:
  // The bytes a save writes for the owner's own block.
  using Weigher = std::uint64_t (*)(void* owner);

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
  // Whether it counts in top's, directly or through the totals it counts in.
  bool CountsWithin(const CRHeldCount* top) const {
    for (const CRHeldCount* count = total_; count; count = count->total_)
      if (count == top) return true;
    return false;
  }

  // The bytes of its own block and of every block that counts in it, each as last weighed.
  std::uint64_t Bytes() const { return bytes_; }
  std::uint64_t OwnBytes() const { return ownBytes_; }
  // Its own block is weighed by weigher(owner); it is weighed first before its bytes are next read.
  void WeighWith(Weigher weigher, void* owner);
  // Its own block may no longer take the bytes it took when last weighed: it is weighed again
  // before the bytes of any total it counts in are next read.
  void WeighAgain();
  // Weighs again every block counting in it that asked to be, its own among them; its totals
  // follow. Bytes() then tells what a save writes for all it counts.
  void WeighPending();

 private:
  void Add(const tagHeldCount& delta) {
    for (CRHeldCount* count = this; count; count = count->total_) {
      count->held_.blocks += delta.blocks;
      count->held_.rows += delta.rows;
    }
  }
  // Its bytes and every total's above go up by `more` and down by `less`.
  void AddBytes(std::uint64_t more, std::uint64_t less);
  // Names file `names` times more here and in every total above.
  void AddFile(const tagStatementFileWeight& file, long names);
  // Tells the totals above that something in it waits to be weighed.
  void ShowPending();
  // Its list of members that wait, or hold blocks that wait, to be weighed: linked through the
  // members themselves, so that marking and weighing allocate nothing.
  void LinkPending(CRHeldCount* member);
  void UnlinkPending(CRHeldCount* member);

  tagHeldCount held_;
  long ownRows_ = 0;
  CRStatementFileTally files_;
  std::optional<tagStatementFileWeight> ownFile_;
  CRHeldCount* total_ = nullptr;
  std::uint64_t bytes_ = 0;
  std::uint64_t ownBytes_ = 0;
  Weigher weigher_ = nullptr;
  void* owner_ = nullptr;
  bool ownPending_ = false;
  CRHeldCount* firstPending_ = nullptr;  // of its members
  // Its place in its total's list of members that wait.
  bool listed_ = false;
  CRHeldCount* previousPending_ = nullptr;
  CRHeldCount* nextPending_ = nullptr;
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
