/*
 * Shows the graphics settings and records what the user picks. OnSetActive works out each value
 * from the record, then the store, then a default, refills the driver list and selects the
 * matching entries by their text. The change handlers turn the selected text back into a number, a
 * pair of numbers or a driver title and put it in the record. ResolutionText and ResolutionOfText
 * share one table, so both directions accept the same numbers.
 */
#include "graphicpage.h"

#include <QScreen>
#include <QWidget>
#include <array>
#include <cstdio>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/driverlist.h"
#include "record.h"

namespace deskprefs {

using namespace platform::ui;

namespace {

// The 0 stands for "auto" and must stay in the table, or ResolutionOfText would find nothing for
// that entry.
constexpr std::array<int, 7> kResolutions{0, 32, 64, 128, 256, 512, 1024};
constexpr int kOtherResolution = 128;
constexpr int kNoImportedResolution = 0;
constexpr int kNoSkyResolution = 512;
constexpr int kDefaultWidth = 800, kDefaultHeight = 600;
constexpr int kPaletteDepth = 8;
constexpr const char* kPaletteDriver = "OpenGL";
constexpr const char* kDefaultDriver = "DirectX";

// Holds the replacement depth reader, empty at first; while it is empty, ScreenDepth asks the
// page's screen.
CRSGraphic::DepthReader& DepthSeam() {
  static CRSGraphic::DepthReader reader;
  return reader;
}

int ScreenDepth(QWidget* page) {
  if (DepthSeam()) return DepthSeam()(page);
  QScreen* screen = page->screen();
  return screen ? screen->depth() : 0;
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Selects the first item that begins with the text, case included, so a driver name also finds a
// longer title that starts with it. Without a match the selection is cleared: a size of 1920x1080
// is not in the list and leaves nothing selected. An empty text matches the first item.
void SelectText(ControlSet& page, int id, const std::string& text) {
  // Searched from the list's start, as typed.
  for (int i = 0; i < page.Count(id); ++i)
    if (page.ItemText(id, i).rfind(text, 0) == 0) return page.SetCurSel(id, i);
  page.SetCurSel(id, -1);
}

}  // namespace

// 0 gives "auto", 256 gives "256", and a number outside the table, such as 100, gives "128".
std::string ResolutionText(int value) {
  if (value == 0) return "auto";
  for (int r : kResolutions)
    if (r == value) return std::to_string(value);
  return std::to_string(kOtherResolution);
}

std::optional<int> ResolutionOfText(const std::string& text) {
  const std::string number = text == "auto" ? "0" : text;
  for (int r : kResolutions)
    if (number == std::to_string(r)) return r;
  return std::nullopt;
}

void CRSGraphic::SetDepthReaderForTests(DepthReader reader) { DepthSeam() = std::move(reader); }

CRSGraphic::CRSGraphic()
    : SetupPage(kTemplate, "Graphics",
                {{Kind::Label, IDC_STATIC, "Graphics driver:"},
                 {Kind::DropList, kDriver, "", SameLine},
                 {Kind::Group, IDC_STATIC, "Resolution in pixels"},
                 {Kind::Label, IDC_STATIC, "Imported images:"},
                 {Kind::DropList, kImported, "auto\n32\n64\n128\n256", SameLine},
                 {Kind::Label, IDC_STATIC, "Talvo background:"},
                 {Kind::DropList, kRenderSize,
                  "256x192\n320x240\n400x300\n512x384\n640x480\n800x600\n1024x768\n1152x864\n1280x960\n"
                  "1600x1200\n2048x1536\n2560x1920",
                  SameLine},
                 {Kind::Label, IDC_STATIC, "Sky image:"},
                 {Kind::DropList, kSky, "32\n64\n128\n256\n512\n1024", SameLine},
                 {Kind::Check, kHardware, "   Hardware acceleration when possible?   "},
                 TakenAsAWorldOpens("these settings")}) {
  BindCheck(kHardware, hardware_);
  OnChange(kDriver, [this] {
    SetModified();
    // The record takes the title shown in the list, not the driver's file name. With nothing
    // selected the earlier entry stays.
    if (CurSel(kDriver) >= 0) Record().graphicsLibrary = ItemText(kDriver, CurSel(kDriver));
  });
  OnChange(kImported, [this] {
    SetModified();
    if (auto r = ResolutionOfText(ItemText(kImported, CurSel(kImported)))) Record().resolution = *r;
  });
  OnChange(kSky, [this] {
    SetModified();
    if (auto r = ResolutionOfText(ItemText(kSky, CurSel(kSky)))) Record().skyResolution = *r;
  });
  OnChange(kRenderSize, [this] {
    SetModified();
    int width = kDefaultWidth, height = kDefaultHeight;
    // sscanf may have filled width before it fails on the height, so both are set back and a
    // half-read size never mixes with a default.
    if (std::sscanf(ItemText(kRenderSize, CurSel(kRenderSize)).c_str(), "%dx%d", &width, &height) != 2) {
      width = kDefaultWidth;
      height = kDefaultHeight;
    }
    Record().renderSize = std::make_pair(width, height);
  });
  OnCommand(kHardware, [this] {
    SetModified();
    UpdateData(true);
    Record().hardware = hardware_ != 0;
  });
}

void CRSGraphic::OnSetActive() {
  const SettingsRecord& r = Record();
  int number = 0;
  // number is only used after a successful read, so the two lookups can share it.
  const int imported = r.resolution ? *r.resolution : RUGetRegResolution(&number) ? number : kNoImportedResolution;
  const int sky = r.skyResolution ? *r.skyResolution : RUGetRegSkyResolution(&number) ? number : kNoSkyResolution;
  std::string size = SizeText(kDefaultWidth, kDefaultHeight);
  int width = 0, height = 0;
  // A stored size counts only when both width and height can be read; otherwise the whole size
  // stays 800x600.
  if (r.renderSize)
    size = SizeText(r.renderSize->first, r.renderSize->second);
  else if (RUGetRegRenderWidth(&width) && RUGetRegRenderHeight(&height))
    size = SizeText(width, height);
  unsigned tryHardware = 1;
  // Hardware acceleration is off only for a recorded false or a stored 0 that could be read; an
  // unreadable setting shows as on.
  hardware_ = r.hardware ? *r.hardware : !(RUGetRegUseHardware(&tryHardware) && tryHardware == 0);

  // The page can become active more than once, so the list is emptied first or the drivers would
  // appear twice. It must be filled before SelectText looks for the driver.
  ResetContent(kDriver);
  char title[RU_MAX_PATH + 1], file[RU_MAX_PATH + 1];
  for (int more = RSGetFirstRGXEntry(title, file); more; more = RSGetNextRGXEntry(title, file))
    if (AddString(kDriver, title) < 0) break;

  std::string driver;
  const int depth = ScreenDepth(this);
  // At 8 bits the driver is fixed to OpenGL, at 24 the list is open. An unknown depth of 0 counts
  // as an ordinary display. The fixed driver is only shown here; a choice in the record is left as
  // it is.
  if (depth > 0 && depth <= kPaletteDepth) {
    driver = kPaletteDriver;
    Enable(kDriver, false);
  } else {
    Enable(kDriver, true);
    char stored[RU_MAX_PATH + 1];
    driver = r.graphicsLibrary ? *r.graphicsLibrary : RUGetRegGraphicsInEffect(stored) ? stored : kDefaultDriver;
  }
  SelectText(*this, kDriver, driver);
  SelectText(*this, kImported, ResolutionText(imported));
  SelectText(*this, kSky, ResolutionText(sky));
  SelectText(*this, kRenderSize, size);
  UpdateData(false);
}

}  // namespace deskprefs
