/*
 * Keeps running sums of held blocks, rows, bytes and statement files along a chain of counts
 * linked by total_. A change to one count is carried to each count above it, so a total is read
 * without walking its members. Weighing through the callback is put off: a changed count is linked
 * into the pending list of its total, and WeighPending later descends those lists and passes up
 * only the difference.
 */
#include "worldhost/heldcount.h"

void CRHeldCount::AddFile(const tagStatementFileWeight& file, long names) {
  for (CRHeldCount* count = this; count; count = count->total_) {
    count->files_.Add(file, names);
    count->held_.statementBytes = count->files_.Bytes();
  }
}

void CRHeldCount::AddBytes(std::uint64_t more, std::uint64_t less) {
  // Unsigned arithmetic wraps, so a smaller new weight also comes out right: 500 with 60 more and
  // 100 less gives 460.
  for (CRHeldCount* count = this; count; count = count->total_) count->bytes_ = count->bytes_ + more - less;
}

void CRHeldCount::SetStatementFile(const std::optional<tagStatementFileWeight>& file) {
  if (ownFile_) AddFile(*ownFile_, -1);
  ownFile_ = file;
  if (ownFile_) AddFile(*ownFile_, 1);
}

// Leaves the old total first, so nothing is counted in two totals. Pending work is shown again
// because Leave unlinked it.
void CRHeldCount::Join(CRHeldCount* total) {
  Leave();
  total_ = total;
  if (!total_) return;
  total_->Add({held_.blocks, held_.rows});
  total_->AddBytes(bytes_, 0);
  files_.ForEach([this](const tagStatementFileWeight& file, long names) { total_->AddFile(file, names); });
  if (ownPending_ || firstPending_) ShowPending();
}

void CRHeldCount::Leave() {
  if (!total_) return;
  total_->Add({-held_.blocks, -held_.rows});
  total_->AddBytes(0, bytes_);
  files_.ForEach([this](const tagStatementFileWeight& file, long names) { total_->AddFile(file, -names); });
  // What waits here is weighed when it counts somewhere again.
  if (listed_) total_->UnlinkPending(this);
  total_ = nullptr;
}

void CRHeldCount::WeighWith(Weigher weigher, void* owner) {
  weigher_ = weigher;
  owner_ = owner;
  WeighAgain();
}

void CRHeldCount::LinkPending(CRHeldCount* member) {
  member->listed_ = true;
  member->previousPending_ = nullptr;
  member->nextPending_ = firstPending_;
  if (firstPending_) firstPending_->previousPending_ = member;
  firstPending_ = member;
}

void CRHeldCount::UnlinkPending(CRHeldCount* member) {
  (member->previousPending_ ? member->previousPending_->nextPending_ : firstPending_) = member->nextPending_;
  if (member->nextPending_) member->nextPending_->previousPending_ = member->previousPending_;
  member->listed_ = false;
  member->previousPending_ = member->nextPending_ = nullptr;
}

void CRHeldCount::ShowPending() {
  // A count listed already has its totals above know it.
  for (CRHeldCount* count = this; count->total_ && !count->listed_; count = count->total_) count->total_->LinkPending(count);
}

void CRHeldCount::WeighAgain() {
  if (!weigher_) return;
  ownPending_ = true;
  ShowPending();
}

void CRHeldCount::WeighPending() {
  while (CRHeldCount* member = firstPending_) {
    // Unlinked before it is weighed, so the loop moves on and the member can be listed again by a
    // later change.
    UnlinkPending(member);
    member->WeighPending();
  }
  if (!ownPending_) return;
  ownPending_ = false;
  const std::uint64_t weighed = weigher_(owner_);
  AddBytes(weighed, ownBytes_);
  ownBytes_ = weighed;
}
