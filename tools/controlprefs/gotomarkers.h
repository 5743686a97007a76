// The "GoTo Markers" tab: renames and deletes the go-to markers of the world record the engine
// handed over. The changes stay in the record, which goes back to the world only on OK. Without a
// record (no running world) the page only says how to reach it.
#pragma once

#include "platform/ui/sheet.h"

class CWorldProp;
class CRMarkerList;

namespace controlprefs {

class CRGoTo : public platform::ui::PropertyPage {
 public:
  static constexpr int kTemplate = 107;
  enum : int { kList = 1014, kName = 1015, kNote = 1052, kUpdate = 1017, kDelete = 1018 };

  // world: the record whose markers are edited; nullptr without a running world.
  explicit CRGoTo(CWorldProp* world);

 protected:
  void OnInitPage() override;
  void OnSetActive() override { ShowCurrent(); }
  bool OnKillActive() override;

 private:
  CRMarkerList* Markers() const;
  void Fill();
  void ShowCurrent();
  void Choose();
  void Update();
  void Delete();

  CWorldProp* world_;
  int current_ = -1;  // the number of the marker being renamed
  bool edited_ = false;
};

}  // namespace controlprefs
