// The icon wizard's sheet, the exchange of values between an item record and the eight pages, and
// the rules that decide which page fields may change for the kind of item being edited.
#pragma once

#include <string>

#include "platform/ui/sheet.h"

class CItemProp;
class CRFileTypeList;
class CRFileNameList;

namespace glyphsmith {

class CIconIntro;
class CIconFile;
class CIconShape;
class CIconSize;
class CIconLight;
class CIconText;
class CIconSound;
class CIconCreate;

// Item kinds (the record's SPT) and special functions (its FUN).
enum : int { kOrdinary = 0, kWall = 1, kFloor = 2, kCeiling = 3, kWithStatements = 9 };
enum : int { kFunctionNone = -1, kFunctionDoor = 1, kFunctionSky = 2 };
// Open modes of the pages.
enum : int { kNewItem = 1, kExistingItem = 2 };

class CIWizard : public platform::ui::PropertySheet {
 public:
  CIWizard();

  std::string shapeFile;  // as last left on the shape page; the field rules read it
  int itemKind = kOrdinary;
  std::string listFile;
};

// The process's single instances that the pages and dialogs reach. The pages exist only while
// IWRunWizard runs.
struct Process {
  CIWizard* sheet = nullptr;
  CIconIntro* intro = nullptr;
  CIconFile* file = nullptr;
  CIconShape* shape = nullptr;
  CIconSize* size = nullptr;
  CIconLight* light = nullptr;
  CIconText* text = nullptr;
  CIconSound* sound = nullptr;
  CIconCreate* create = nullptr;
  CRFileTypeList* types = nullptr;       // the icon-type list
  CRFileNameList* temporary = nullptr;   // files deleted when the program ends
};
Process& Glyph();

// 1 when the user pressed Finish (record then holds the pages' values), 0 on Cancel.
int IWRunWizard(CIWizard* sheet, CItemProp* record, int openMode);
// Loads the pages and the sheet from record (kExistingItem) or as for a new item; refills the
// pages on show. Always 1.
int IWRecordToPages(CItemProp* record, int openMode);
// Stores the pages' values into record. Always 1.
int IWPagesToRecord(CItemProp* record);

// Whether the field group of code may change for an item of kind whose shape file is shape.
int MayChange(int code, int kind, const std::string& shape);
// The same for the sheet's kind and shape file (every group when there is no sheet).
int IWMayChange(int code);

// Field-rule codes, by what they guard.
enum : int {
  kMayTexture = 0,        // texture edit, Browse, Smart
  kMaySelectedShape = 1,  // advanced shape options: selected-state shape and its Browse
  kMayFootprint = 2,      // footprint choice
  kMayTarget = 4,         // target, Browse, working folder, Icon Type
  kMayShape = 5,          // shape file and its Browse
  kMayScale = 6,          // scaling factor
  kMaySounds = 7,         // the four sounds and their Browse buttons
  kMayFootprintButton = 8,
};

}  // namespace glyphsmith
