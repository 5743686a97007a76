/*
 * Drives a set of pages as a tabbed dialog or as a step-by-step wizard. The mode and the pages are
 * noted first; Build then makes the widgets once, when the sheet is first opened, run or given an
 * active page. Page changes end in ShowPage, which moves active_, the stack and the tab bar
 * together before it activates the page. Next, Back, OK, Apply, Finish and tab changes must get
 * past the active page's OnKillActive, and a refusal leaves the sheet open on that page.
 */
#include "platform/ui/sheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "modalhook.h"
#include "platform/ui/desktopowner.h"

namespace platform::ui {

// Pages

PropertyPage::PropertyPage(int templateId, const std::string& caption, std::vector<Row> rows)
    : templateId_(templateId), caption_(caption) {
  setObjectName(QString::number(templateId));
  BuildRows(this, rows);
}

void PropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_) sheet_->UpdateApply();
}

std::string PropertyPage::MessageTitle() const {
  return sheet_ ? sheet_->MessageTitle() : caption_;
}

void PropertyPage::OnStandardButton(int) {}

// OnInitPage runs on the first visit only, OnSetActive on that one and each later one. The same
// flag decides whether OnApply and OnCancel reach the page.
void PropertyPage::Activate() {
  if (!shown_) {
    shown_ = true;
    OnInitPage();
  }
  OnSetActive();
}

// Sheet

namespace {
struct SheetButton {
  int id;
  const char* text;
  bool wizard;  // shown in wizard mode, else in tabbed mode
};
// Buttons are laid out in this order. Cancel and Help are marked for the wizard, yet Build lets
// them through by id, so a tabbed sheet has them too.
constexpr SheetButton kButtons[] = {
    {ID_WIZBACK, "< &Back", true},  {ID_WIZNEXT, "&Next >", true}, {ID_WIZFINISH, "&Finish", true},
    {IDOK, "OK", false},            {IDCANCEL, "Cancel", true},    {ID_APPLY_NOW, "&Apply", false},
    {ID_HELP, "&Help", true},
};
}  // namespace

PropertySheet::PropertySheet(const std::string& caption, QWidget* parent, int firstPage)
    : QDialog(parent), caption_(caption), firstPage_(firstPage) {
  setWindowTitle(QString::fromStdString(caption));
}

// The stack has made the pages its children, and Qt deletes children with their parent. Taking
// them out here, before the base destructor runs, leaves them to their owner, and clearing sheet_
// stops them from calling a sheet that is gone.
PropertySheet::~PropertySheet() {
  for (auto& page : pages_) {
    if (!page) continue;
    page->sheet_ = nullptr;
    page->setParent(nullptr);
  }
}

void PropertySheet::AddPage(PropertyPage* page) {
  if (!page) return;
  page->sheet_ = this;
  pages_.emplace_back(page);
  if (built_) {
    stack_->addWidget(page);
    if (tabs_) tabs_->addTab(QString::fromStdString(page->Caption()));
  }
}

void PropertySheet::SetWizardMode() { wizard_ = true; }

PropertyPage* PropertySheet::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[index].data();
}

int PropertySheet::IndexOfTemplate(int templateId) const {
  for (int i = 0; i < PageCount(); ++i)
    if (pages_[i] && pages_[i]->TemplateId() == templateId) return i;
  return -1;
}

std::string PropertySheet::MessageTitle() const { return windowTitle().toStdString(); }

void PropertySheet::Build() {
  if (built_) return;
  built_ = true;
  auto* column = new QVBoxLayout(this);
  if (!wizard_) {
    tabs_ = new QTabBar(this);
    column->addWidget(tabs_);
  }
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  for (auto& page : pages_) {
    if (!page) continue;
    stack_->addWidget(page);
    if (tabs_) tabs_->addTab(QString::fromStdString(page->Caption()));
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  column->addLayout(buttons);
  for (const SheetButton& b : kButtons) {
    if (b.wizard != wizard_ && b.id != IDCANCEL && b.id != ID_HELP) continue;
    auto* button = new QPushButton(QString::fromUtf8(b.text), this);
    // Push buttons in a Qt dialog are auto-default, so the focused one would take Enter; this
    // leaves the choice to setDefault.
    button->setAutoDefault(false);
    buttons->addWidget(button);
    Adopt(b.id, button);
    if (b.id == ID_HELP) button->setVisible(HasCommand(ID_HELP));
  }
  if (wizard_) {
    Control(ID_WIZFINISH)->setVisible(false);
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  } else {
    static_cast<QPushButton*>(Control(IDOK))->setDefault(true);
    Enable(ID_APPLY_NOW, false);
    // Connected after the tabs are filled, because adding the first tab already emits
    // currentChanged. The bar has moved before the page is asked, so a refusal has to set it back.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
      if (index == active_ || SetActivePage(index)) return;
      QSignalBlocker quiet(tabs_);
      tabs_->setCurrentIndex(active_);
    });
  }
}

// PSWIZB_BACK | PSWIZB_FINISH enables Back and puts an enabled Finish in the place of Next;
// PSWIZB_DISABLEDFINISH shows Finish greyed. Tabbed sheets ignore the call, so a page may serve
// both kinds.
void PropertySheet::SetWizardButtons(unsigned flags) {
  if (!wizard_ || !built_) return;
  bool finish = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
  Enable(ID_WIZBACK, flags & PSWIZB_BACK);
  // The button going away is hidden first: with both shown for a moment the layout would widen the
  // window by a button, and a window never narrows again on its own.
  Show(finish ? ID_WIZNEXT : ID_WIZFINISH, false);
  Show(finish ? ID_WIZFINISH : ID_WIZNEXT, true);
  Enable(ID_WIZNEXT, flags & PSWIZB_NEXT);
  Enable(ID_WIZFINISH, flags & PSWIZB_FINISH);
  auto* next = static_cast<QPushButton*>(Control(finish ? ID_WIZFINISH : ID_WIZNEXT));
  next->setDefault(true);
}

void PropertySheet::ShowPage(int index) {
  PropertyPage* page = Page(index);
  if (!page) return;
  active_ = index;
  stack_->setCurrentWidget(page);
  if (tabs_) {
    QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index);
  }
  if (wizard_) setWindowTitle(QString::fromStdString(page->Caption()));
  page->Activate();
}

bool PropertySheet::SetActivePage(int index) {
  Build();
  if (!Page(index)) return false;
  if (index == active_) return true;
  if (PropertyPage* current = ActivePage(); current && !current->OnKillActive()) return false;
  ShowPage(index);
  return true;
}

// An answer of 0 means the neighbour, -1 stay, and anything else a template id: with templates
// 160, 162, 161, answering 161 on the first page leads to index 2. The answer is taken before
// OnKillActive, so the page's handler has run even when leaving is then refused.
void PropertySheet::Next(bool forward) {
  PropertyPage* page = ActivePage();
  if (!page) return;
  int answer = forward ? page->OnWizardNext() : page->OnWizardBack();
  if (answer == -1) return;
  int target = answer == 0 ? active_ + (forward ? 1 : -1) : IndexOfTemplate(answer);
  if (!Page(target)) return;
  if (!page->OnKillActive()) return;
  ShowPage(target);
}

// Stops at the first refusal and brings that page forward without asking the active one again.
// Pages before it stay applied, and OnApplied runs only once every shown page has agreed.
bool PropertySheet::ApplyShownPages() {
  for (int i = 0; i < PageCount(); ++i) {
    PropertyPage* page = Page(i);
    if (!page || !page->WasShown()) continue;
    if (!page->OnApply()) {
      if (i != active_) ShowPage(i);
      return false;
    }
    page->modified_ = false;
  }
  UpdateApply();
  return OnApplied();
}

void PropertySheet::UpdateApply() {
  if (!built_ || wizard_) return;
  bool changed = false;
  for (auto& page : pages_) changed = changed || (page && page->IsModified());
  Enable(ID_APPLY_NOW, changed);
}

void PropertySheet::End(int result) {
  result_ = result;
  done(result);
}

void PropertySheet::OnStandardButton(int id) {
  PropertyPage* page = ActivePage();
  switch (id) {
    case ID_WIZNEXT: Next(true); break;
    case ID_WIZBACK: Next(false); break;
    case ID_WIZFINISH:
      if (page && (!page->OnKillActive() || !page->OnWizardFinish())) return;
      if (ApplyShownPages()) End(ID_WIZFINISH);
      break;
    case IDOK:
      if (page && !page->OnKillActive()) return;
      if (ApplyShownPages()) End(IDOK);
      break;
    case ID_APPLY_NOW:
      if (page && !page->OnKillActive()) return;
      ApplyShownPages();
      break;
    case IDCANCEL: reject(); break;
    default: break;
  }
}

// Qt also calls this for Escape and the window's close button, so these reach the pages too. It
// ends through done with IDCANCEL rather than Qt's own Rejected.
void PropertySheet::reject() {
  for (auto& page : pages_)
    if (page && page->WasShown()) page->OnCancel();
  End(IDCANCEL);
}

void PropertySheet::Open() {
  Build();
  // A first page past the end falls back to 0; a sheet opened again keeps its active page.
  if (active_ < 0) ShowPage(firstPage_ < PageCount() ? firstPage_ : 0);
  show();
}

int PropertySheet::Run() {
  Build();
  if (active_ < 0) ShowPage(firstPage_ < PageCount() ? firstPage_ : 0);
  StandOverDesktop(*this);
  detail::BeforeModal(*this);
  return exec();
}

}  // namespace platform::ui
