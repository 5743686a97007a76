// How many statement rows the world's items hold, kept as they change rather than counted: each
// item's statements count their own rows, a room counts its items' and the world its rooms', so
// that a REPLACE is held to the world's bound of rows at the cost of its own file. An item's
// statements set its count (worldhost/itemrunstate.h); the lists of rooms and items join and
// leave their members' counts as they link them in and out.
#pragma once

class CRRowTally {
 public:
  CRRowTally() = default;
  ~CRRowTally() { Leave(); }
  CRRowTally(const CRRowTally&) = delete;
  CRRowTally& operator=(const CRRowTally&) = delete;

  long Rows() const { return rows_; }
  // Its own rows are now rows (an item's statements changed); its total follows.
  void Set(long rows) { Add(rows - rows_); }
  // From now on its rows count in total's (and in whatever total counts in), no longer in any
  // other's.
  void Join(CRRowTally* total) {
    Leave();
    total_ = total;
    if (total_) total_->Add(rows_);
  }
  void Leave() {
    if (total_) total_->Add(-rows_);
    total_ = nullptr;
  }

 private:
  void Add(long delta) {
    for (CRRowTally* tally = this; tally; tally = tally->total_) tally->rows_ += delta;
  }

  long rows_ = 0;
  CRRowTally* total_ = nullptr;
};
