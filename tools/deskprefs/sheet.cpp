#include "sheet.h"

#include <QKeySequence>
#include <QShortcut>

#include "common/about.h"
#include "common/settingsnotstored.h"
#include "generalpages.h"
#include "graphicpage.h"
#include "platform/ui/seams.h"
#include "record.h"
#include "runpage.h"
#include "smallpages.h"
#include "wizardpages.h"
#include "worldspage.h"

namespace deskprefs {

using namespace platform::ui;

CRSWizard::CRSWizard(const deskprefs::RunMode& mode) : PropertySheet(mode.title), mode_(mode.mode) {
  if (IsWizardRun()) {
    pages_.push_back(std::make_unique<CRSReadme>());
    pages_.push_back(std::make_unique<CRSWizGen>());
    if (mode_ == Mode::Wizard)
      pages_.push_back(std::make_unique<CRSConfirm>());
    else
      pages_.push_back(std::make_unique<CRSReboot>());
  } else {
    if (mode_ == Mode::Sheet) pages_.push_back(std::make_unique<CRSRun>());
    pages_.push_back(std::make_unique<CRSStart>());
    pages_.push_back(std::make_unique<CRSGen>());
    pages_.push_back(std::make_unique<CRSGraphic>());
    pages_.push_back(std::make_unique<CRSPerform>());
    pages_.push_back(std::make_unique<CRSMyInfo>());
    pages_.push_back(std::make_unique<CRSContact>());
    pages_.push_back(std::make_unique<CRSReadme>());
    pages_.push_back(std::make_unique<CRSLog>());
    pages_.push_back(std::make_unique<CRSPlugin>());
  }
  for (auto& page : pages_) AddPage(page.get());
  if (IsWizardRun()) SetWizardMode();
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  QObject::connect(f1, &QShortcut::activated, this, [this] { common::OpenHelp(this); });
}

// The pages go before the sheet, which lets go of them.
CRSWizard::~CRSWizard() = default;

void SetupPage::SetButtons(unsigned flags) {
  if (InWizardRun()) Wizard()->SetWizardButtons(flags);
}

bool SetupPage::OnApply() {
  CRSWizard* sheet = Wizard();
  if (!sheet || sheet->IsWizardRun()) return true;
  // The sheet asks the pages shown in order and stops at the first that refuses: the last one
  // shown is asked only when all the others accepted.
  for (int i = sheet->PageCount() - 1; i >= 0; --i) {
    PropertyPage* page = sheet->Page(i);
    if (page && page->WasShown()) {
      // A setting not stored keeps the sheet open with the user's choices, to be tried again.
      if (page == this && !ApplyAll()) return TellNotStored();
      break;
    }
  }
  return true;
}

bool SetupPage::TellNotStored() {
  common::TellSettingsNotStored(this, kNotStoredText, kProgramName);
  return false;
}

bool SetupPage::ApplyNow() {
  if (!ApplyAll()) return TellNotStored();
  if (CRSWizard* sheet = Wizard())
    for (int i = 0; i < sheet->PageCount(); ++i)
      if (PropertyPage* page = sheet->Page(i)) page->SetModified(false);
  return true;
}

platform::ui::Row TakenAsAWorldOpens(const std::string& what) {
  return {platform::ui::Kind::Label, platform::ui::IDC_STATIC,
          "Talvo takes " + what + " from the next time it starts or opens a world."};
}

void SetupPage::Box(const std::string& text, const std::string& caption) {
  MessageBox(this, text, caption, MB_OK);
}

}  // namespace deskprefs
