/*
 * Helpers that the pages share for file endings, preview pictures, descriptions and list
 * selection. They keep no state of their own: results go back to the caller, into the control
 * passed in, or to the user as a message box.
 */
#include "pagehelp.h"

#include <strings.h>

#include "common/about.h"
#include "common/bmpwnd.h"
#include "common/regularfile.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/ui/controlset.h"
#include "platform/ui/seams.h"

namespace nimbrelprefs {

using namespace platform::ui;

namespace {
constexpr size_t kEndingLength = 4;
}  // namespace

std::string WithEnding(const std::string& path, const char* ending) {
  // "a.rwq" with ".bmp" gives "a.bmp"; ".rwq" alone has no name before its ending and gives "".
  if (path.size() <= kEndingLength) return {};
  return path.substr(0, path.size() - kEndingLength) + ending;
}

std::string WithAcceptedEnding(const std::string& name, const char* preferred,
                               std::initializer_list<const char*> accepted) {
  for (const char* ending : accepted)
    if (common::EndsWithNoCase(name, ending)) return name;
  return name + preferred;
}

bool IsReadable(const std::string& path) { return !path.empty() && RUIsFileReadable(path.c_str()); }

bool LoadPicture(CRBmpWnd& preview, const std::string& path) {
  if (path.size() <= kEndingLength || !common::IsRegularFile(path.c_str())) return false;
  // Nothing is shown or painted until the bitmap has loaded, so a failure on the way returns
  // before the display calls.
  if (!preview.BWMakeImageTools() || !preview.BWLoadBitmap(path.c_str())) return false;
  preview.BWShowImage(1);
  preview.BWPaintDIB();
  return true;
}

void OpenDescription(QWidget* page, const std::string& description, DescriptionOf what) {
  const bool setup = what == DescriptionOf::SetupOrWorld;
  char home[RU_MAX_PATH + 1];
  if (!RSGetTALVOHome(home)) {
    MessageBox(page, "TALVO is not properly installed. Please re-install.", kProgramTitle);
    return;
  }
  if (description.empty() || !IsReadable(description)) {
    MessageBox(page,
               setup ? "Sorry. There is no description available for the named setup or its world."
                     : "Sorry. There is no description available for the named world.",
               kProgramTitle);
    return;
  }
  if (!OpenTarget(description)) MessageBox(page, common::NoTextViewerText(description), kProgramTitle);
}

// With four entries, after = 0 tries 1, 2, 3, 0 and after = -1 tries 0, 1, 2, 3. A value below -1
// would produce a negative index. An empty list skips the loop, so the remainder is never taken by
// zero.
int SelectByPrefix(ControlSet& controls, int id, const std::string& text, int after) {
  const int count = controls.Count(id);
  for (int step = 1; step <= count; ++step) {
    const int index = (after + step) % count;
    const std::string entry = controls.ItemText(id, index);
    if (entry.size() >= text.size() && strncasecmp(entry.c_str(), text.c_str(), text.size()) == 0) {
      controls.SetCurSel(id, index);
      return index;
    }
  }
  controls.SetCurSel(id, -1);
  return -1;
}

}  // namespace nimbrelprefs
