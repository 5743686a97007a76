/*
 * Turns a start-up failure into a box with only an OK button: the enum value picks the stock text
 * and the number in the caption, and a caller's text replaces the body alone.
 */
#include "startmessages.h"

#include <string>

#include "platform/ui/ids.h"
#include "telluser.h"

namespace {

// Started without a project (or with one it cannot take): how to start it.
constexpr const char* kStartWithProject =
    "Please start lumbrixview with a presentation's project file:\n  lumbrixview PROJECT.rmu\n"
    "or run the presentation's run-lumbrix.sh.";

const char* TextOf(LVStartFailure failure) {
  switch (failure) {
    case LVStartFailure::StartData: return ".rwq world file is missing or unreadable";
    case LVStartFailure::Installation: return "The presentation's files cannot be found or its folders cannot be made";
    case LVStartFailure::CommandLine: return kStartWithProject;
    case LVStartFailure::Channel: return "";  // told as the desktop tells it
    case LVStartFailure::NoArgument: return kStartWithProject;
  }
  // Reached only by a value that has no enumerator, such as 3.
  return "";
}

}  // namespace

std::string LVStartFailureCaption(LVStartFailure failure) {
  // The number is the enumerator's own value, so NoArgument gives "[5]"; renumbering the enum
  // changes what users report.
  return "TALVO 3D Desktops - Lumbrix CD [" + std::to_string(static_cast<int>(failure)) + "]";
}

void LVShowStartFailure(LVStartFailure failure, const std::string& text) {
  DKTellUser(nullptr, text.empty() ? TextOf(failure) : text, LVStartFailureCaption(failure), platform::ui::MB_OK);
}

// Carries no failure number, since its caption is fixed.
void LVShowUnreadableWorld(const std::string& world) {
  DKTellUser(nullptr, "Cannot read file <" + world + ">", "Lumbrix startup error", platform::ui::MB_OK);
}
