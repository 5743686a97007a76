/*
 * Holds one shape file path and at most one shape object loaded from it, and runs the paged wizard
 * around them. SWRunWizard publishes the sheet through Forms() before it builds the pages, so that
 * SaveShapeOrTell works on the same sheet. A load notes the path it read, and a save goes ahead
 * only while the current path still equals that note. The item record is written only when the run
 * ends with Finish.
 */
#include "wizard.h"

#include <cerrno>
#include <cstdio>

#include "common/about.h"
#include "corekit/limits.h"
#include "corekit/vgen.h"
#include "pages.h"
#include "platform/ui/seams.h"
#include "platform/ui/writefailure.h"
#include "recordkit/itemprop.h"
#include "shapenames.h"

namespace formsmith {

using namespace platform::ui;

namespace {

constexpr char kSaveFailedCaption[] = "Shape Wizard";

// The folder part of path, ending in its separator; "" for a bare name.
std::string FolderOf(const std::string& path) {
  return path.substr(0, path.size() - FileNamePart(path).size());
}

}  // namespace

CSWizard::CSWizard() : PropertySheet("Talvo Shape Wizard") {
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
}

CSWizard::~CSWizard() = default;

void CSWizard::SWClear() {
  shapePath_.clear();
  SWFreeShape();
}

void CSWizard::SWFreeShape() {
  shape_.reset();
  shapeFrom_.clear();
}

void CSWizard::SetShapePath(const std::string& path) {
  if (path != shapePath_) SWFreeShape();
  shapePath_ = path;
}

int CSWizard::SWLoadShape() {
  // The old object goes first, so a failing return below leaves the sheet without a shape.
  SWFreeShape();
  auto shape = std::make_unique<CRVGen>();
  shape->RVInitialise();
  if (shapePath_.size() > RU_MAX_PATH || !shape->RVRestore(shapePath_.c_str())) return 0;
  RUDeRelativiseRSF(FolderOf(shapePath_).c_str(), shapePath_.c_str());
  if (!shape->RVIsValid(2)) return 0;
  // The sheet takes ownership only after the restore and the validity check have both passed.
  shape_ = std::move(shape);
  shapeFrom_ = shapePath_;
  return 1;
}

int CSWizard::SWSaveShape() {
  if (!shape_ || shapePath_ != shapeFrom_) return 0;
  return shape_->RVSave(shapeFrom_.c_str()) && shape_->RVIsValid(2) ? 1 : 0;
}

int CSWizard::SWHasTwoTextures() const {
  if (!shape_) return 0;
  char text[RU_MAX_PATH + 1];
  int set = 0;
  for (auto get : {&CRVGen::RVGetWrapSurfaceTexture, &CRVGen::RVGetFrontPlaneTexture, &CRVGen::RVGetBackPlaneTexture}) {
    // Emptied before each getter, so that a name left by the previous one is not counted again.
    // With wrap and front set and back empty, the count is 2 and the result 1.
    text[0] = '\0';
    if ((shape_.get()->*get)(text) && text[0]) ++set;
  }
  return set >= 2 ? 1 : 0;
}

Process& Forms() {
  static Process process;
  return process;
}

int SaveShapeOrTell(QWidget* parent) {
  CSWizard* sheet = Forms().sheet;
  // Cleared so that WriteFailure is not handed an error left by some earlier call.
  errno = 0;
  // No sheet means nothing to save and counts as success; a sheet without a shape object makes
  // SWSaveShape return 0 and leads to the message.
  if (!sheet || sheet->SWSaveShape()) return 1;
  MessageBox(parent,
             "The shape could not be saved to\n" + WriteFailure(sheet->ShapePath(), errno) +
                 "\nCheck that the file and its folder can be written.",
             kSaveFailedCaption, MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

int SWRunWizard(CSWizard* sheet, CItemProp* record) {
  Process& p = Forms();
  p.sheet = sheet;
  // The same path keeps a shape that is already loaded, while a different one releases it.
  sheet->SetShapePath(record->shapeFile);
  CSIntro intro;
  CFilename filename;
  CSStencil stencil;
  CWrap wrap;
  CTexture texture;
  CExtrude extrude;
  CFinal final;
  CSPlugin plugin;
  for (PropertyPage* page : std::initializer_list<PropertyPage*>{&intro, &filename, &stencil, &wrap, &texture,
                                                                 &extrude, &final, &plugin})
    sheet->AddPage(page);
  sheet->SetWizardMode();
  const bool finished = sheet->Run() == ID_WIZFINISH;
  if (finished) std::snprintf(record->shapeFile, sizeof record->shapeFile, "%s", sheet->ShapePath().c_str());
  return finished ? 1 : 0;
}

}  // namespace formsmith
