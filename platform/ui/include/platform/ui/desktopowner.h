// The desktop's helper programs open their windows over the desktop that started them. The desktop
// names its window in the environment of the programs it starts; there a window without a parent
// of its own becomes transient for it, which keeps it above the full-screen desktop window.
#pragma once

class QWidget;

namespace platform::ui {

// The environment variable that holds the desktop window's X id.
inline constexpr char kDesktopWindowVariable[] = "TALVO_DESKTOP_WINDOW";

// Names window (shown, top level) to every program this process starts from now on.
void AnnounceDesktopWindow(QWidget& window);

// Makes a top-level window without a parent transient for the desktop window named to this
// process, on X11; nothing elsewhere, or when no desktop window was named. Call before it shows.
void StandOverDesktop(QWidget& window);

}  // namespace platform::ui
