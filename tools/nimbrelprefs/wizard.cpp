/*
 * Assembles the settings sheet from page members that share one SaverSetup. The constructor fills
 * all of them from the record, then adds those whose flag asks for it. When values are applied,
 * the setup is saved and the path on the "Choose" page is refreshed.
 */
#include "wizard.h"

#include <cstring>

#include "common/about.h"

namespace nimbrelprefs {

using namespace platform::ui;

CAWizard::CAWizard(SaverSetup& setup, QWidget* parent)
    : PropertySheet(setup.record.title, parent),
      setup_(setup),
      welcome_(setup),
      general_(setup),
      world_(setup),
      journey_(setup),
      options_(setup),
      graphix_(setup),
      things_(setup),
      links_(setup),
      export_(setup) {
  FillPages();
  general_.refillPages = [this] { FillPages(); };
  const SSSetup& r = setup.record;
  // The flags pair with AllPages by index, so both lists must keep the same order and length. Only
  // an exact "YES" adds a page; "yes" or an empty flag leaves it out.
  const char* flags[] = {r.showWelcome,  r.showGeneral,     r.showWorld, r.showJourney, r.showOptions,
                         r.showGraphics, r.showThingsToTry, r.showLinks, r.showExport};
  const std::vector<SetupPage*> pages = AllPages();
  for (size_t i = 0; i < pages.size(); ++i)
    if (std::strcmp(flags[i], "YES") == 0) AddPage(pages[i]);
  OnCommand(ID_HELP, [] { common::OpenHelp(nullptr); });
}

// The pages are members: the sheet lets go of them before they go.
CAWizard::~CAWizard() = default;

std::vector<SetupPage*> CAWizard::AllPages() {
  return {&welcome_, &general_, &world_, &journey_, &options_, &graphix_, &things_, &links_, &export_};
}

void CAWizard::FillPages() {
  for (SetupPage* page : AllPages()) page->Fill();
}

bool CAWizard::OnApplied() {
  const bool saved = setup_.SaveIfRequested();
  if (general_.WasShown()) general_.ShowOwnPath();
  return saved;
}

}  // namespace nimbrelprefs
