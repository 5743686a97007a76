// The polygon toolkit's sketch page (template 134): the live view of the edited mesh and the
// buttons that load, save and edit it through the OpenGL driver's object editor.
#pragma once

#include <cstdint>
#include <string>

#include "corekit/comptext.h"
#include "platform/ui/sheet.h"
#include "viewkit/drivercontract.h"

class CRToolkitView;

class CRSketch : public platform::ui::PropertyPage {
 public:
  CRSketch();
  ~CRSketch() override;

  std::string source, destination;  // the mesh to open, where "save as..." writes
  uint32_t colour = 0x0A0A0A;        // 0x00BBGGRR
  int zoom = 50;

  CRToolkitView* View() const;
  bool MeshLoaded() const { return loaded_; }

 protected:
  void OnInitPage() override;

 private:
  // Sends one editor request; false (after nothing) while the view is not set up.
  int Send(int category, int code, int subMode = 0);
  int Send(tagRGenericRequest& request);
  void ResetModes();
  void Refresh();  // labels and enabling follow the modes
  void Repaint();
  bool Load();     // request 3 on the source; a failure is told
  void Open();
  void Reload();
  void SaveAs();
  void ResetView();
  void ToggleRender();
  void ToggleColourOnly();
  void ChooseColour();
  void ChooseTexture();
  void AdvancedTexture();
  void ApplyTexture();
  void Properties();
  void Tell(const std::string& text, const std::string& caption) const;

  CRCompText texture_{};
  bool textureMade_ = false;
  bool lighting_ = false, solid_ = true, render_ = false, colourOnly_ = false;
  bool loaded_ = false;
  int icon_ = 0, noTexture_ = 0;
};
