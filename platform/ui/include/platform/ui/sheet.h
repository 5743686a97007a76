// Property sheets (tabs) and wizards (one page after another) made of pages built from rows.
//
// A page becomes active: OnInitPage the first time (shows its bound members), then OnSetActive
// (a wizard page sets the wizard buttons here). Leaving a page runs OnKillActive (by default the
// data exchange's checks); a page that returns false keeps the user on it. Wizard Next and Back
// first ask OnWizardNext/OnWizardBack: 0 moves to the neighbouring page, -1 stays, any other value
// is the template id of the page to go to. Finish runs OnKillActive and OnWizardFinish of the
// page on show. Finish, OK and Apply then run OnApply on every page that was shown at least once
// (pages never shown are left alone); a page that refuses becomes active and the sheet stays.
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/ui/controlset.h"

class QStackedWidget;
class QTabBar;

namespace platform::ui {

class PropertySheet;

class PropertyPage : public QWidget, public ControlSet {
  Q_OBJECT

 public:
  PropertyPage(int templateId, const std::string& caption, std::vector<Row> rows);

  int TemplateId() const { return templateId_; }
  const std::string& Caption() const { return caption_; }
  PropertySheet* Sheet() const { return sheet_; }
  bool WasShown() const { return shown_; }
  // A changed page enables the sheet's Apply button until the next Apply.
  void SetModified(bool changed = true);
  bool IsModified() const { return modified_; }

  std::string MessageTitle() const override;

 protected:
  virtual void OnInitPage() { UpdateData(false); }
  virtual void OnSetActive() {}
  virtual bool OnKillActive() { return UpdateData(true); }
  virtual int OnWizardNext() { return 0; }
  virtual int OnWizardBack() { return 0; }
  virtual bool OnWizardFinish() { return true; }
  virtual bool OnApply() { return true; }
  virtual void OnCancel() {}

  void OnStandardButton(int id) override;

 private:
  friend class PropertySheet;
  void Activate();

  int templateId_;
  std::string caption_;
  std::vector<Row> rows_;
  PropertySheet* sheet_ = nullptr;
  bool built_ = false;
  bool shown_ = false;
  bool modified_ = false;
};

class PropertySheet : public QDialog, public ControlSet {
  Q_OBJECT

 public:
  explicit PropertySheet(const std::string& caption, QWidget* parent = nullptr, int firstPage = 0);
  ~PropertySheet() override;  // gives back the pages that still live: their owner deletes them

  // Pages are added before Run and stay their caller's to delete (before or after the sheet).
  void AddPage(PropertyPage* page);
  void SetWizardMode();
  bool IsWizard() const { return wizard_; }
  void SetWizardButtons(unsigned flags);  // PSWIZB_...

  // Runs modally: IDOK or IDCANCEL for a tabbed sheet, ID_WIZFINISH or IDCANCEL for a wizard.
  int Run();
  // Shows the sheet without waiting, for a test.
  void Open();
  int Result() const { return result_; }

  int PageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* Page(int index) const;
  int ActiveIndex() const { return active_; }
  PropertyPage* ActivePage() const { return Page(active_); }
  // Makes a page active after the active one agreed to be left; false when it refused.
  bool SetActivePage(int index);

  std::string MessageTitle() const override;

  // The sheet's buttons, by id: IDOK, IDCANCEL, ID_APPLY_NOW, ID_HELP; ID_WIZBACK, ID_WIZNEXT,
  // ID_WIZFINISH. Help runs the command handler set for ID_HELP on the sheet.
 protected:
  // The sheet's own step once Apply, OK or Finish has applied every shown page (storing once what
  // several pages took, say); false keeps the sheet open.
  virtual bool OnApplied() { return true; }
  void OnStandardButton(int id) override;
  void reject() override;

 private:
  void Build();
  void ShowPage(int index);
  void Next(bool forward);
  bool ApplyShownPages();
  void UpdateApply();
  void End(int result);
  int IndexOfTemplate(int templateId) const;
  friend class PropertyPage;

  std::string caption_;
  int firstPage_;
  bool wizard_ = false;
  bool built_ = false;
  int active_ = -1;
  int result_ = IDCANCEL;
  std::vector<QPointer<PropertyPage>> pages_;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
};

}  // namespace platform::ui
