// The Graphics page: the render driver, the resolution of imported and sky images, the size of the
// render window and hardware acceleration. On a display of 8 bits per pixel or fewer only the
// OpenGL driver works, and the page shows it fixed.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sheet.h"

namespace deskprefs {

// A resolution as the combo boxes show it ("auto" for 0, the number for 32 to 1024, "128" for any
// other number), and a combo box's text as a resolution (nothing for a text not in the list).
std::string ResolutionText(int value);
std::optional<int> ResolutionOfText(const std::string& text);

class CRSGraphic : public SetupPage {
 public:
  enum : int { kTemplate = 138, kDriver = 1014, kImported = 1015, kRenderSize = 1016, kSky = 1017, kHardware = 1029 };
  CRSGraphic();

  // The display's bits per pixel, read when the page shows (the screen's; 0 when it has none).
  // Tests put their own in place; an empty function restores the screen's.
  using DepthReader = std::function<int(QWidget*)>;
  static void SetDepthReaderForTests(DepthReader reader);

 protected:
  void OnSetActive() override;

 private:
  int hardware_ = 1;
};

}  // namespace deskprefs
