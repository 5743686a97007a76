#include "worldhost/heldcount.h"

#include <utility>

void CRHeldCount::AddFile(const tagStatementFileWeight& file, long names) {
  for (CRHeldCount* count = this; count; count = count->total_) {
    count->files_.Add(file, names);
    count->held_.statementBytes = count->files_.Bytes();
  }
}

void CRHeldCount::AddBytes(std::uint64_t more, std::uint64_t less) {
  for (CRHeldCount* count = this; count; count = count->total_) count->bytes_ = count->bytes_ + more - less;
}

void CRHeldCount::SetStatementFile(const std::optional<tagStatementFileWeight>& file) {
  if (ownFile_) AddFile(*ownFile_, -1);
  ownFile_ = file;
  if (ownFile_) AddFile(*ownFile_, 1);
}

void CRHeldCount::Join(CRHeldCount* total) {
  Leave();
  total_ = total;
  if (!total_) return;
  total_->Add({held_.blocks, held_.rows});
  total_->AddBytes(bytes_, 0);
  files_.ForEach([this](const tagStatementFileWeight& file, long names) { total_->AddFile(file, names); });
  if (ownPending_ || !pendingMembers_.empty()) ShowPending();
}

void CRHeldCount::Leave() {
  if (!total_) return;
  total_->Add({-held_.blocks, -held_.rows});
  total_->AddBytes(0, bytes_);
  files_.ForEach([this](const tagStatementFileWeight& file, long names) { total_->AddFile(file, -names); });
  // What waits here is weighed when it counts somewhere again.
  total_->pendingMembers_.erase(this);
  total_ = nullptr;
}

void CRHeldCount::WeighWith(Weigher weigher, void* owner) {
  weigher_ = weigher;
  owner_ = owner;
  WeighAgain();
}

void CRHeldCount::ShowPending() {
  for (CRHeldCount* count = this; count->total_; count = count->total_)
    if (!count->total_->pendingMembers_.insert(count).second) break;  // the totals above know already
}

void CRHeldCount::WeighAgain() {
  if (!weigher_) return;
  ownPending_ = true;
  ShowPending();
}

void CRHeldCount::WeighPending() {
  // A weigher asks nothing to be weighed again: the list taken is the whole of what waits.
  for (CRHeldCount* member : std::exchange(pendingMembers_, {})) member->WeighPending();
  if (!ownPending_) return;
  ownPending_ = false;
  const std::uint64_t weighed = weigher_(owner_);
  AddBytes(weighed, ownBytes_);
  ownBytes_ = weighed;
}
