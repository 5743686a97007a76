// ErrorSlot: the "last error id and comment" that a library or one of its objects keeps for its
// callers. The id is kNoError (5) while there is none; the comment is a short text, most often the
// file in hand, kept to a limit of characters that each owner chooses.
#pragma once

#include <cstddef>

#include "corekit/errorids.h"

namespace corekit {

namespace detail {
// Copies at most max bytes of text, cut on a character boundary, and a terminator.
void CopyComment(char* out, const char* text, size_t max);
}  // namespace detail

// Capacity: the longest comment the slot can keep. An object kept by the thousand (a statement
// table per item) takes a small one; ErrorSlot holds the longest comment of any library.
template <size_t Capacity>
class BasicErrorSlot {
 public:
  static constexpr size_t kMaxComment = Capacity;

  // A slot with the given comment and id (no error unless told); commentLimit (at most Capacity)
  // is how many characters the comment keeps. constexpr, so that a library's slot is ready before
  // any use.
  constexpr explicit BasicErrorSlot(const char* comment = "", size_t commentLimit = 260, int id = kNoError)
      : id_(id), limit_(commentLimit < Capacity ? commentLimit : Capacity) {
    size_t n = 0;
    for (; comment && comment[n] && n < limit_; ++n) comment_[n] = comment[n];
    comment_[n] = '\0';
  }

  void SetError(int id) { id_ = id; }
  int Error() const { return id_; }
  bool HasError() const { return id_ != kNoError; }
  // The Get...Error form of the libraries: 1 with the id in out, or 0 (out untouched) while there is
  // no error or no out.
  int GetError(int* out) const {
    if (!HasError() || !out) return 0;
    *out = id_;
    return 1;
  }

  // Keeps text cut to the limit on a character boundary; nullptr clears the comment.
  void SetComment(const char* text) { detail::CopyComment(comment_, text ? text : "", limit_); }
  const char* Comment() const { return comment_; }
  // The Get...Comment form: 1 with the comment in out (limit + 1 bytes), or 0 (out untouched) while
  // the comment is empty or there is no out.
  int GetComment(char* out) const {
    if (!comment_[0] || !out) return 0;
    detail::CopyComment(out, comment_, limit_);
    return 1;
  }

  // No error and an empty comment.
  void Clear() {
    id_ = kNoError;
    comment_[0] = '\0';
  }

 private:
  int id_ = kNoError;
  size_t limit_;
  char comment_[Capacity + 1] = {};
};

using ErrorSlot = BasicErrorSlot<263>;

}  // namespace corekit
