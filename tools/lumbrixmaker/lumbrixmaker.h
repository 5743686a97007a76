// lumbrixmaker: the presentation-disc builder. Keeps a disc's project (".rmu") and writes the
// disc's content into a normalised world's folder: the project, "autorun.inf", the start script
// "run-lumbrix.sh", the icon, the template bitmap and a "bin" with the player. Takes no argument.
#pragma once

namespace lumbrixmaker {

// Runs the dialog; returns the exit code (0).
int Run();

}  // namespace lumbrixmaker
