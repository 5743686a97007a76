// The demo presentation an install ships: the default world made into a presentation of its own in
// the install's worlds folder, by the disc builder's code, so that the first-run wizard's "Lumbrix
// demo presentation" names a world that is there and the player has a project to show
// ("lumbrixview worlds/the_star_gallery_480/the_star_gallery_480.rmu"). The build makes it.
#pragma once

#include <string>
#include <vector>

#include "recordkit/rmufile.h"

namespace lumbrixmaker {

// The name of the demo's folder, world file and project file (with ".rwq" and ".rmu").
inline constexpr char kDemoName[] = "the_star_gallery_480";
inline constexpr char kDemoTitle[] = "Lumbrix demo presentation";

// The demo's project. It names its world and itself without a folder: the install's folder is not
// known when the build makes it, and the player finds a world beside its project.
RMUProject DemoProject();

// Makes the demo in folder (made when missing; it should hold nothing of an earlier demo): the
// world of worldFile, a normalised world whose files all lie in its folder, copied as
// kDemoName.rwq with every other file of that folder but screen-saver settings (".rss"), and the
// project kDemoName.rmu. Returns every file that could not be copied or written (empty: complete).
std::vector<std::string> MakeDemoPresentation(const std::string& worldFile, const std::string& folder);

}  // namespace lumbrixmaker
