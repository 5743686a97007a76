// CLumbrixApp: the presentation player lumbrixview. It runs one world from a presentation disc as
// an animated menu, with the desktop's windows, tick and input routing (CTalvoApp), and takes its
// window, title, mouse bindings, permissions and start-up hints from the disc's project file
// (".rmu"). Its menu base is the folder above its own bin (the disc's mount point), so that its
// settings and install folder are its own, never the desktop's.
#pragma once

#include <string>

#include "recordkit/rmufile.h"
#include "talvoapp.h"

class CLumbrixApp : public CTalvoApp {
  Q_OBJECT

 public:
  // options.argument is the project file.
  explicit CLumbrixApp(DKOptions options);
  ~CLumbrixApp() override;

  bool InitInstance() override;
  int ExitInstance() override;

  const RMUProject& Project() const { return project; }
  const std::string& MenuBase() const { return menuBase; }

  void RightClick(int flags, int x, int y) override;
  int MenuForKind(int kind) const override;
  QMenu* LoadPopup(int id, QWidget* parent) const override;
  bool MarkerPlace(int menu, int submenuIndex, int* firstPosition) const override;
  bool TimerFollowsDisplay() const override { return false; }
  bool RedrawsOnPaint() const override { return false; }
  const char* ViewName() const override { return "LUMBRIXVIEW_EXE"; }
  // Autosave on close only where the project allows saving.
  bool SavesOnClose() const override { return project.allowSave != 0; }

 protected:
  void StartWorld() override;
  int AfterPickup() override;
  bool EndsAtOnceOnInfoType9() const override { return false; }

 private:
  // The exit question: delete the undo files and the presentation tool's temporary files too?
  void AskToDeleteTemporaryFiles();

  RMUProject project;
  std::string menuBase;
};

// The exit question's text, naming the temp folder.
std::string LVExitQuestion(const std::string& tempFolder);
