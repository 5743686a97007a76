#include "corekit/errorslot.h"

#include "textcopy.h"

namespace corekit::detail {

void CopyComment(char* out, const char* text, size_t max) { CopyBounded(out, text, max); }

}  // namespace corekit::detail
