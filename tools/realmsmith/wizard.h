// The world wizard's sheet and the exchange of values between a world record and its pages.
#pragma once

#include <functional>

#include "platform/ui/sheet.h"

class CWorldProp;
class CRFileNameList;

namespace realmsmith {

class CRWIntro;
class CRWName;
class CRWFType;
class CRWExport;
class CRWRender;
class CRWLighting;
class CRWMarker;
class CRWComplete;

// Open modes: the request held a world record (kExistingWorld), or the pages start from a new
// record's defaults.
enum : int { kNewWorld = 1, kExistingWorld = 2 };

class CWWizard : public platform::ui::PropertySheet {
 public:
  CWWizard();

  // Hands the finished world back while the wizard is still open: false (the user told why) keeps
  // it on its page. Unset: Finish just closes it.
  std::function<bool(CWorldProp&)> handBack;

 protected:
  bool OnApplied() override;  // Finish: the pages into the process's record, then handBack
};

// The process's single instances that the pages reach. The pages exist only while WWRunWizard
// runs.
struct Process {
  CWWizard* sheet = nullptr;
  CWorldProp* record = nullptr;  // the marker page edits its marker list
  CRFileNameList* temporary = nullptr;  // files deleted when the program ends
  CRWIntro* intro = nullptr;
  CRWName* name = nullptr;
  CRWFType* iconTypes = nullptr;
  CRWExport* shapes = nullptr;
  CRWRender* render = nullptr;
  CRWLighting* lighting = nullptr;
  CRWMarker* markers = nullptr;
  CRWComplete* complete = nullptr;
  bool markersListed = false;  // the marker page filled its list once in this run
};
Process& Realm();

// 1 when the user pressed Finish (record then holds the pages' values), 0 otherwise (record as it
// was, but for its marker list, which the marker page edits in place).
int WWRunWizard(CWWizard* sheet, CWorldProp* record, int mode);
// The two directions of the exchange; both always 1.
int WWWorldToPages(CWorldProp* record);
int WWPagesToWorld(CWorldProp* record);

}  // namespace realmsmith
