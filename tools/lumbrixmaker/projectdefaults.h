// What a new presentation project starts with: the builder's dialog shows it, and the demo
// presentation the build makes takes it.
#pragma once

namespace lumbrixmaker::newproject {

// The player's window, 800 by 600 near the screen's corner, not the whole screen.
inline constexpr int kLeft = 50, kTop = 50, kRight = 850, kBottom = 650;
// The world may be edited, not saved or replaced; plain mouse movement navigates.
inline constexpr int kAllowEdit = 1, kAllowSave = 0, kAllowNewWorld = 0, kStartupHints = 0;
inline constexpr int kSimpleMouse = 1, kDragMouse = 0;
// The layout every project the builder writes names.
inline constexpr const char* kLayout = "Generic";

}  // namespace lumbrixmaker::newproject
