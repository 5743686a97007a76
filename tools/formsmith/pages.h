// The eight pages of the shape wizard and the extruder-keys dialog. The pages work on the sheet's
// shape path and, on the extruded-shape path (file name, stencil, textures, extrusion), on the
// sheet's shape object, which the stencil page loads; the plug-in page makes a .rav file through
// a converter plug-in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/seams.h"
#include "platform/ui/sheet.h"

class CRVGen;

namespace formsmith {

class CSWizard;

class CSIntro : public platform::ui::PropertyPage {
 public:
  CSIntro();

 protected:
  void OnSetActive() override;
};

class CFilename : public platform::ui::PropertyPage {
 public:
  CFilename();

  std::string shapeFile;

 protected:
  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  void Browse(bool newFile);
};

class CSStencil : public platform::ui::PropertyPage {
 public:
  CSStencil();
  // Starts the stencil editor on the shape file, making the file first when there is none; 0
  // (after a message) when it cannot.
  int EditStencil();

 protected:
  void OnSetActive() override;
  int OnWizardNext() override;
};

class CWrap : public platform::ui::PropertyPage {
 public:
  CWrap();

  std::string texture, iconIndex;

 protected:
  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  void Store();
};

class CTexture : public platform::ui::PropertyPage {
 public:
  CTexture();

  std::string front, frontIndex, back, backIndex;

 protected:
  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  void Store();
};

class CExtrude : public platform::ui::PropertyPage {
 public:
  CExtrude();

  float step = 20.0f;  // forward step, percent of the shape's size
  float turn = 20.0f;  // degrees per direction key

 protected:
  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  int Leave();
  void ControlSettings();
};

class CFinal : public platform::ui::PropertyPage {
 public:
  CFinal();

 protected:
  void OnSetActive() override;
  int OnWizardBack() override;
  bool OnWizardFinish() override;
};

class CSPlugin : public platform::ui::PropertyPage {
 public:
  CSPlugin();

  std::string pluginFile, sourceFile;
  bool used = false;  // the Plugins button was pressed before
  bool keptSource = false;  // the last activation took the source from the shape path

 protected:
  void OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;

 private:
  void Plugins();
};

// Dialog 130: which keys extrude the shape in the world.
class CExtruderKeys : public platform::ui::Dialog {
 public:
  explicit CExtruderKeys(QWidget* parent = nullptr);
};

// Browses for one file: the chosen path, or nothing when the user cancelled. newFile allows a
// file that does not exist yet. Starts at current, else in the install folder that folder gives.
std::optional<std::string> BrowseFile(QWidget* parent, const std::string& title,
                                      std::vector<platform::ui::FileFilter> filters, const std::string& current,
                                      int (*folder)(char*), bool newFile = false);

// The plug-in download page that the plug-in page's link opens.
extern const char* const kPluginPageAddress;

}  // namespace formsmith
