// Small rules the pages share: files named after the world or the setup, the world's picture in a
// preview window, opening a description, and choosing a list entry by the start of its text.
#pragma once

#include <initializer_list>
#include <string>

class CRBmpWnd;
class QWidget;
namespace platform::ui {
class ControlSet;
}

namespace nimbrelprefs {

// The caption of the program's own message boxes.
inline constexpr const char* kProgramTitle = "Nimbrel Setup";

// path with its last four characters (its ending) replaced by ending; "" for four or fewer.
std::string WithEnding(const std::string& path, const char* ending);

// name, or name with preferred appended when it ends with none of the accepted endings (any case).
std::string WithAcceptedEnding(const std::string& name, const char* preferred,
                               std::initializer_list<const char*> accepted);

bool IsReadable(const std::string& path);

// Shows the picture file in the preview; false (and the preview left as it was) when there is
// none to show.
bool LoadPicture(CRBmpWnd& preview, const std::string& path);

// "Description...": opens the description with the desktop's default application, or says why not.
enum class DescriptionOf { SetupOrWorld, World };
void OpenDescription(QWidget* page, const std::string& description, DescriptionOf what);

// Chooses the first entry of list id that begins with text (letter case ignored), searching from
// the entry after "after" round to it; no entry begins with it: nothing chosen. The index, or -1.
int SelectByPrefix(platform::ui::ControlSet& controls, int id, const std::string& text, int after);

}  // namespace nimbrelprefs
