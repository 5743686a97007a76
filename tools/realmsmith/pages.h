// The world wizard's pages but the lighting page (lighting.h). Pages 2 to 5 hold working copies of
// world fields, loaded by WWWorldToPages before the sheet runs and stored by WWPagesToWorld after
// Finish; each shows its fields when it becomes active and takes them when it is left. The marker
// page edits the record's marker list in place.
#pragma once

#include <string>

#include "platform/ui/rows.h"
#include "platform/ui/sheet.h"

struct tagMarkerItem;

namespace realmsmith {

// "World Wizard  [Page n of 8]".
std::string WorldPageCaption(int number);
// The heading row at the top of a page.
platform::ui::Row Heading(const char* text);

class CRWIntro : public platform::ui::PropertyPage {
 public:
  CRWIntro();
  enum : int { kTemplate = 160, kAbout = 1008 };

 protected:
  void OnSetActive() override;
};

// A page of texts and plain fields: Back and Next, the fields shown when it becomes active.
class CRWFieldPage : public platform::ui::PropertyPage {
 public:
  using PropertyPage::PropertyPage;

 protected:
  void OnSetActive() override;
  // Texts the user may only look at: shown as the record has them, never read back, so that they
  // go back exactly as read.
  virtual void ShowReadOnly() {}
};

class CRWName : public CRWFieldPage {
 public:
  CRWName();
  enum : int { kTemplate = 162, kName = 1000, kSavedAs = 1001 };

  std::string name;     // NAM
  std::string savedAs;  // RWN, read-only

 protected:
  void ShowReadOnly() override;
};

class CRWFType : public CRWFieldPage {
 public:
  CRWFType();
  enum : int { kTemplate = 163, kFile = 1001, kBrowse = 1002 };

  std::string iconTypeFile;  // FTY
};

class CRWExport : public CRWFieldPage {
 public:
  CRWExport();
  enum : int {
    kTemplate = 166,
    kFailSafe = 1009,
    kUserShape = 1010,
    kUserShapeBrowse = 1011,
    kSidekin = 1012,
    kSidekinBrowse = 1013,
    kStatements = 1014,
    kStatementsBrowse = 1045,
  };

  std::string failSafeTexture;  // DEX, read-only
  std::string userShape;        // UUF
  std::string sidekinShape;     // MUF, read-only: set by its Browse only
  std::string userStatements;   // UEF

 protected:
  void ShowReadOnly() override;
};

class CRWRender : public CRWFieldPage {
 public:
  CRWRender();
  enum : int { kTemplate = 165, kBackFaces = 1006, kDelay = 1017 };
  static constexpr int kLongestDelay = 6000;

  int backFaces = 0;       // BAK
  int animationDelay = 0;  // ACD
};

// The names of the world's go-to markers (only markers with a name are listed).
class CRWMarker : public platform::ui::PropertyPage {
 public:
  CRWMarker();
  enum : int { kTemplate = 167, kList = 1014, kName = 1015, kUpdate = 1017, kDelete = 1018 };
  static constexpr int kLongestName = 128;

  int EditedNumber() const { return edited_; }
  bool Pending() const { return pending_; }

 protected:
  void OnSetActive() override;
  int OnWizardNext() override { return Leave(); }
  int OnWizardBack() override { return Leave(); }

 private:
  void Fill();
  void SelectEdited();
  void Choose();
  void Update();
  void Delete();
  int Leave();
  void ShowName(const std::string& text);
  tagMarkerItem* NamedAt(int row) const;

  int row_ = 0;
  int edited_ = -1;  // number of the marker being edited
  bool pending_ = false;
};

class CRWComplete : public platform::ui::PropertyPage {
 public:
  CRWComplete();
  enum : int { kTemplate = 161 };

 protected:
  void OnSetActive() override;
};

}  // namespace realmsmith
