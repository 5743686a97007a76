#include "startmessages.h"

#include <string>

#include "platform/ui/seams.h"

namespace {

constexpr const char* kAutoplay = "Please right-click your CD and autoplay";

const char* TextOf(LVStartFailure failure) {
  switch (failure) {
    case LVStartFailure::StartData: return ".rwq world file is missing or unreadable";
    case LVStartFailure::Installation: return "The presentation's files cannot be found or its folders cannot be made";
    case LVStartFailure::CommandLine: return kAutoplay;
    case LVStartFailure::Channel: return "TALVO is already running";
    case LVStartFailure::NoArgument: return kAutoplay;
  }
  return "";
}

}  // namespace

void LVShowStartFailure(LVStartFailure failure) {
  const std::string caption =
      "TALVO 3D Desktops - Lumbrix CD [" + std::to_string(static_cast<int>(failure)) + "]";
  platform::ui::MessageBox(nullptr, TextOf(failure), caption);
}

void LVShowUnreadableWorld(const std::string& world) {
  platform::ui::MessageBox(nullptr, "Cannot read file <" + world + ">", "Lumbrix startup error");
}
