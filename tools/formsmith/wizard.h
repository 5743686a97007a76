// The shape wizard's sheet: the shape file's path, the extruded shape loaded from it while the
// pages edit it, and the run that takes the item record's shape file (XFL) through eight pages.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/sheet.h"

class CItemProp;
class CRFileNameList;
class CRVGen;

namespace formsmith {

// The way to the completion page, so that its Back returns the way the user came.
enum class Route { None, Extruded, Converter };

class CSWizard : public platform::ui::PropertySheet {
 public:
  CSWizard();
  ~CSWizard() override;

  // Shape path empty, no shape object.
  void SWClear();
  // 1 when the shape path's file holds a valid extruded shape, which becomes the shape object;
  // 0 (no shape object) otherwise.
  int SWLoadShape();
  // 1 when the shape object was saved onto the file it was loaded from and is still valid. 0
  // without a shape object, or when the shape path no longer names that file.
  int SWSaveShape();
  // 1 when at least two of the shape's three textures (wrap, front, back) are set.
  int SWHasTwoTextures() const;
  void SWFreeShape();

  const std::string& ShapePath() const { return shapePath_; }
  // A path other than the current one lets the shape object go: it belongs to its own file.
  void SetShapePath(const std::string& path);
  CRVGen* Shape() const { return shape_.get(); }

  Route route = Route::None;

 private:
  std::string shapePath_;
  std::unique_ptr<CRVGen> shape_;
  std::string shapeFrom_;  // the file the shape object was loaded from
};

// The process's single instances that the pages reach.
struct Process {
  CSWizard* sheet = nullptr;
  CRFileNameList* temporary = nullptr;  // files deleted when the program ends
};
Process& Forms();

// 1 when the user pressed Finish (the record's XFL then names the shape file), 0 otherwise.
int SWRunWizard(CSWizard* sheet, CItemProp* record);

// Saves the shape object onto its file; when that fails, tells the user the file and why (under the
// wizard's name, wherever the save was asked for) and 0.
int SaveShapeOrTell(QWidget* parent);

}  // namespace formsmith
