#include "worldhost/heldcount.h"

void CRHeldCount::AddFile(const tagStatementFileWeight& file, long names) {
  for (CRHeldCount* count = this; count; count = count->total_) {
    count->files_.Add(file, names);
    count->held_.statementBytes = count->files_.Bytes();
  }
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
  files_.ForEach([this](const tagStatementFileWeight& file, long names) { total_->AddFile(file, names); });
}

void CRHeldCount::Leave() {
  if (!total_) return;
  total_->Add({-held_.blocks, -held_.rows});
  files_.ForEach([this](const tagStatementFileWeight& file, long names) { total_->AddFile(file, -names); });
  total_ = nullptr;
}
