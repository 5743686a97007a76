// Small files for the preview and browser tests, made in a temporary folder, and ways to look at
// what the browser shows.
#pragma once

#include <cstdint>
#include <string>

#include "pktest.h"
#include "platform/ui/harness.h"

namespace previewtest {

// The off-screen application, made before the first widget of a fixture.
struct App {
  App() { platform::ui::OffscreenApplication(); }
};

// A side x side 24-bit BMP of colour (0x00RRGGBB); its rightmost `edge` columns in edgeColour.
std::string WriteBmp(const pktest::TempDir& dir, const std::string& name, int side, uint32_t colour,
                     int edge = 0, uint32_t edgeColour = 0);
// A square shape file: a seed of side x side about the origin, extruded by depth, its faces an
// orange picture beside it.
std::string WriteSquareShape(const pktest::TempDir& dir, const std::string& name, float side, float depth);
// A world file whose first room has this wall texture.
std::string WriteWorld(const pktest::TempDir& dir, const std::string& name, const std::string& wall);
// A group file of one item: kind 9 with this shape file (kind 0 when empty), at the origin, its
// picture a blue BMP beside it.
std::string WriteGroup(const pktest::TempDir& dir, const std::string& name, const std::string& shape);
std::string WriteText(const pktest::TempDir& dir, const std::string& name, const std::string& text);

// Whether a loaded module's path contains text.
bool ModuleLoaded(const std::string& text);

}  // namespace previewtest
