#include "pictures.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "picturekit/dib.h"

namespace {

constexpr int kSize = 64;  // every texture is 64 by 64: a power of two that every loader takes

struct Rgb {
  int r, g, b;
};

int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

Rgb Shade(Rgb c, int delta) { return {Clamp(c.r + delta), Clamp(c.g + delta), Clamp(c.b + delta)}; }

// A repeatable grain in -amount..amount from the pixel position, so that textures do not look flat
// and every run writes the same bytes.
int Grain(int x, int y, int amount) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h >> 16) % static_cast<unsigned>(2 * amount + 1)) - amount;
}

using Painter = std::function<Rgb(int x, int y)>;

// A packed 24-bit bitmap (bottom row first, rows padded to 4 bytes) handed to the image library's
// BMP writer. y of the painter counts from the top.
bool WriteBmp(const std::string& path, const Painter& paint) {
  const int rowBytes = (kSize * 3 + 3) & ~3;
  const size_t total = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(rowBytes) * kSize;
  auto* block = static_cast<unsigned char*>(std::calloc(1, total));
  if (!block) return false;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = kSize;
  header.biHeight = kSize;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<uint32_t>(rowBytes * kSize);
  std::memcpy(block, &header, sizeof header);
  unsigned char* pixels = block + sizeof header;
  for (int y = 0; y < kSize; ++y) {
    unsigned char* row = pixels + static_cast<size_t>(kSize - 1 - y) * rowBytes;
    for (int x = 0; x < kSize; ++x) {
      const Rgb c = paint(x, y);
      row[x * 3] = static_cast<unsigned char>(Clamp(c.b));
      row[x * 3 + 1] = static_cast<unsigned char>(Clamp(c.g));
      row[x * 3 + 2] = static_cast<unsigned char>(Clamp(c.r));
    }
  }
  const int ok = DIBWriteFile(block, path.c_str());
  std::free(block);
  return ok == 1;
}

// Plaster with a faint brick course.
Painter Plaster(Rgb base) {
  return [base](int x, int y) {
    const bool mortar = y % 16 == 0 || (x + (y / 16 % 2) * 16) % 32 == 0;
    return Shade(base, (mortar ? -18 : 0) + Grain(x, y, 6));
  };
}

// Planks running across the texture.
Rgb Planks(int x, int y) {
  const Rgb wood{128, 84, 46};
  const bool seam = y % 16 == 15 || (x + (y / 16) * 23) % 64 == 0;
  const int ring = static_cast<int>(6.0 * std::sin((x + (y / 16) * 11) * 0.35));
  return Shade(wood, (seam ? -40 : 0) + ring + Grain(x, y, 5));
}

Rgb Ceiling(int x, int y) { return Shade({214, 212, 204}, Grain(x, y, 4)); }

Rgb Grass(int x, int y) { return Shade({72, 142, 58}, Grain(x, y, 16)); }

Rgb Hedge(int x, int y) {
  const int leaf = static_cast<int>(10.0 * std::sin(x * 0.9) * std::cos(y * 0.7));
  return Shade({46, 104, 44}, leaf + Grain(x, y, 12));
}

// The sky's faces: blue, lighter towards the horizon; the down face is the garden's green.
Painter SkySide() {
  return [](int x, int y) {
    const int lift = y * 70 / kSize;  // lighter at the bottom row, the horizon
    return Shade({84 + lift / 2, 146 + lift / 3, 228}, Grain(x, y, 2));
  };
}
Rgb SkyUp(int x, int y) { return Shade({78, 138, 226}, Grain(x, y, 2)); }
Rgb SkyDown(int x, int y) { return Grass(x, y); }

// The pictures of the icon items: a coloured tile with a simple glyph drawn into it.
Rgb Tile(int x, int y, Rgb back, bool glyph) {
  const bool border = x < 3 || y < 3 || x >= kSize - 3 || y >= kSize - 3;
  if (border) return {40, 40, 48};
  return glyph ? Rgb{250, 250, 245} : Shade(back, -y / 4);
}

Rgb HomeIcon(int x, int y) {
  // A roof (triangle) over a square house with a door.
  const bool roof = y >= 12 && y < 30 && std::abs(x - 32) <= (y - 12) * 22 / 18;
  const bool walls = y >= 30 && y < 54 && x >= 16 && x < 48;
  const bool door = y >= 40 && y < 54 && x >= 28 && x < 36;
  return Tile(x, y, {70, 120, 200}, (roof || walls) && !door);
}

Rgb DocumentsIcon(int x, int y) {
  // A sheet with a folded corner and three lines of text.
  const bool sheet = x >= 18 && x < 46 && y >= 10 && y < 54 && !(x >= 38 && y < 18 && x - 38 > y - 10);
  const bool line = (y == 26 || y == 34 || y == 42) && x >= 23 && x < 41;
  return Tile(x, y, {200, 150, 60}, sheet && !line);
}

Rgb TerminalIcon(int x, int y) {
  // A prompt: ">" and an underscore.
  const bool chevron = x >= 14 && x < 30 && std::abs(y - 32) == (x - 14) * 10 / 16;
  const bool cursor = y >= 40 && y < 43 && x >= 32 && x < 48;
  return Tile(x, y, {30, 34, 40}, chevron || cursor);
}

Rgb LampIcon(int x, int y) {
  const int dx = x - 32, dy = y - 28;
  const bool bulb = dx * dx + dy * dy < 14 * 14;
  const bool foot = y >= 44 && y < 52 && x >= 24 && x < 40;
  return Tile(x, y, {120, 90, 40}, bulb || foot);
}

Rgb Totem(int x, int y) {
  const Rgb bands[] = {{170, 60, 50}, {220, 180, 70}, {60, 110, 170}};
  return Shade(bands[(y / 8) % 3], Grain(x, y, 8));
}

// The fail-safe texture: a magenta and black check that no world uses on purpose.
Rgb FailSafe(int x, int y) {
  return ((x / 8 + y / 8) % 2) ? Rgb{255, 0, 255} : Rgb{0, 0, 0};
}

// The polygon toolkit's ground: grey lines on black, which the toolkit shows transparent.
Rgb ReductionGrid(int x, int y) {
  return (x % 16 == 0 || y % 16 == 0) ? Rgb{200, 200, 200} : Rgb{0, 0, 0};
}

// A door for the doorways the room wizard makes: a wooden leaf with a dark frame, two sunken
// panels and a brass handle, so that a new door reads as a door from across the room.
Rgb Door(int x, int y) {
  const Rgb wood{140, 92, 50};
  const bool frame = x < 3 || y < 3 || x >= kSize - 3;
  if (frame) return {70, 46, 26};
  const int dx = x - 52, dy = y - 36;
  if (dx * dx + dy * dy <= 9) return {214, 178, 72};  // the handle
  const bool panel = x >= 12 && x < 44 && ((y >= 8 && y < 30) || (y >= 36 && y < 58));
  const bool panelEdge = panel && (x == 12 || x == 43 || y == 8 || y == 29 || y == 36 || y == 57);
  const int grain = static_cast<int>(5.0 * std::sin(x * 0.6 + std::sin(y * 0.15) * 2.0));
  return Shade(wood, (panelEdge ? -36 : panel ? -14 : 0) + grain + Grain(x, y, 4));
}

}  // namespace

bool WMWritePictures(const std::string& worldDir, const std::string& mediaDir) {
  const std::pair<const char*, Painter> pictures[] = {
      {"wall.bmp", Plaster({204, 182, 140})}, {"study.bmp", Plaster({150, 176, 190})},
      {"floor.bmp", Planks},                  {"ceiling.bmp", Ceiling},
      {"grass.bmp", Grass},                   {"hedge.bmp", Hedge},
      {"sky.bmp", SkySide()},                 {"sky_fw.bmp", SkySide()},
      {"sky_rh.bmp", SkySide()},              {"sky_bk.bmp", SkySide()},
      {"sky_lf.bmp", SkySide()},              {"sky_up.bmp", SkyUp},
      {"sky_dn.bmp", SkyDown},                {"home.bmp", HomeIcon},
      {"documents.bmp", DocumentsIcon},       {"terminal.bmp", TerminalIcon},
      {"lamp.bmp", LampIcon},                 {"totem.bmp", Totem},
  };
  for (const auto& [name, paint] : pictures)
    if (!WriteBmp(worldDir + "/" + name, paint)) return false;
  // The media folder's own: the fail-safe texture, the polygon toolkit's ground grid, and the walls,
  // floor, ceiling and door a new room starts with.
  const std::pair<const char*, Painter> media[] = {
      {"default.bmp", FailSafe}, {"reductiongrid.bmp", ReductionGrid},
      {"FWW01.bmp", Plaster({196, 188, 168})}, {"FWF01.bmp", Planks},
      {"FWC01.bmp", Ceiling},    {"DOR01.bmp", Door},
  };
  for (const auto& [name, paint] : media)
    if (!WriteBmp(mediaDir + "/" + name, paint)) return false;
  return true;
}
