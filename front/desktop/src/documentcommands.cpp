// The document's commands: the world (open, save, reload, default), the wizards and the programs
// of the install's bin folder. A wizard or program that took the foreground is followed by the
// window going back to the bottom; the starts whose failure the user must hear of at once show the
// engine's message.

#include "commands.h"
#include "talvoapp.h"
#include "talvodoc.h"
#include "worldhost/helpers.h"
#include "worldhost/itemcalls.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/wizards.h"
#include "worldhost/worldfiles.h"

namespace {

// What most of these commands do after their call.
void Back() { RAPSendToBack(); }
void CheckedBack() {
  RAPCheckError();
  RAPSendToBack();
}

// ---- the world

void OnOpen() {
  WIZFileOpen(0);
  Back();
}
void OnSaveAs() {
  WIZFileSaveAs();
  Back();
}

void OnSave() {
  const CTalvoApp* app = CTalvoApp::Instance();
  DKSaveWorld(app ? app->Info() : nullptr, app ? app->Display() : nullptr);
}

void OnMakeDefault() { RAPFileMakeDefault(); }
DKCommandState MakeDefaultRule() { return DKCheckedWhen(RAPIsDefaultWorldActive(), RAPIsCurrentWorldNamed()); }
void OnReload() { RAPReLoadWorld(); }
DKCommandState WorldNamedRule() { return DKEnabledWhen(RAPIsCurrentWorldNamed()); }
// A toggle the settings store could not take is told at once (it holds for this session).
void OnToggleAutosave() {
  RAPToggleAutosave();
  RAPCheckError();
}
DKCommandState AutosaveRule() { return DKCheckedWhen(RAPIsAutosaveActive()); }
void OnPauseStatements() { RAPPauseOXEL(!RAPIsOXELPaused()); }
DKCommandState PauseStatementsRule() { return DKCheckedWhen(RAPIsOXELPaused()); }

// ---- wizards

DKCommandState SelectionRule() { return DKEnabledWhen(RAPIsAnythingSelected()); }

void OnNewIcon() {
  WIZGlyphsmith(1);
  Back();
}
void OnIconProperties() {
  WIZGlyphsmith(2);
  Back();
}
void OnQuickEdit() {
  WIZGlyphsmith(5);
  Back();
}
void OnShapeWizard() {
  WIZShapeWizard();
  Back();
}
DKCommandState ShapeWizardRule() { return DKEnabledWhen(RAPIsAnythingSelected() && RAPIsShapeWizardAvailable()); }
void OnAddRoom() {
  WIZNewSpacesmith();
  CheckedBack();
}
DKCommandState AddRoomRule() { return DKEnabledWhen(RAPIsSelectedArchitecture()); }
void OnCurrentRoom() {
  WIZThisSpacesmith(1);
  CheckedBack();
}
void OnRoomUnderCursor() {
  WIZThisSpacesmith(0);
  CheckedBack();
}
void OnNewWorld() {
  WIZDesktopWizard();
  CheckedBack();
}
void OnCurrentWorld() {
  WIZThisRealmsmith();
  Back();
}
void OnFindOpenRun() {
  WIZFileOpen(1);
  Back();
}
void OnSlideEditor() {
  WIZSlideWizard();
  Back();
}
void OnLoadSlides() {}

// ---- programs of the bin folder, and the display settings

void OnSetup() {
  WIZLaunch("deskprefs");
  CheckedBack();
}
void OnDisplayProperties() {
  WIZLaunchProperties();
  CheckedBack();
}
void OnNormaliser() {
  WIZLaunch("worldpacker");
  Back();
}
void OnStatementEditor() {
  WIZLaunch("oxelpad");
  Back();
}
void OnPresentationBuilder() {
  WIZLaunch("lumbrixmaker");
  CheckedBack();
}

// ---- icons of the system's folders into the current room

void OnLoadDesktopIcons() { RAPPopulateCurrentRoomFromFolder("_desktop_"); }
void OnLoadControlPanelIcons() { RAPPopulateCurrentRoomFromFolder("_control_panel_"); }
void OnLoadPrinterIcons() { RAPPopulateCurrentRoomFromFolder("_printers_"); }

}  // namespace

std::vector<DKCommand> DKDocumentCommands() {
  return {
      {32799, OnNewIcon, nullptr},
      {32800, OnIconProperties, SelectionRule},
      {32803, OnIconProperties, nullptr},
      {32807, OnSetup, nullptr},
      {32808, OnDisplayProperties, nullptr},
      {32816, OnOpen, nullptr},
      {32817, OnSaveAs, nullptr},
      {32818, OnSave, nullptr},
      {32822, OnMakeDefault, MakeDefaultRule},
      {32823, OnAddRoom, AddRoomRule},
      {32829, OnNewWorld, nullptr},
      {32832, OnToggleAutosave, AutosaveRule},
      {32841, OnShapeWizard, ShapeWizardRule},
      {32847, OnCurrentRoom, nullptr},
      {32863, OnNormaliser, nullptr},
      {32864, OnReload, WorldNamedRule},
      {32865, OnCurrentWorld, nullptr},
      {32870, OnStatementEditor, nullptr},
      {32871, OnNewWorld, nullptr},
      {32872, OnPauseStatements, PauseStatementsRule},
      {32884, OnLoadDesktopIcons, nullptr},
      {32885, OnLoadControlPanelIcons, nullptr},
      {32886, OnLoadPrinterIcons, nullptr},
      {32888, OnRoomUnderCursor, SelectionRule},
      {32889, OnFindOpenRun, nullptr},
      {32893, OnPresentationBuilder, nullptr},
      {32894, OnQuickEdit, SelectionRule},
      {32896, OnSlideEditor, nullptr},
      {32897, OnLoadSlides, nullptr},
  };
}
