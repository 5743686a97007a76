#include "corekit/errorslot.h"

#include "textcopy.h"

namespace corekit {

int ErrorSlot::GetError(int* out) const {
  if (!HasError() || !out) return 0;
  *out = id_;
  return 1;
}

void ErrorSlot::SetComment(const char* text) { CopyBounded(comment_, text ? text : "", limit_); }

int ErrorSlot::GetComment(char* out) const {
  if (!comment_[0] || !out) return 0;
  CopyBounded(out, comment_, limit_);
  return 1;
}

}  // namespace corekit
