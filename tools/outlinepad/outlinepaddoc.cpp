/*
 * Holds the stencil being edited and carries out the commands that load, save, change and draw it.
 * A new, loaded or template outline is first built as a separate shape, and ReplaceStencil then
 * swaps it in. Edits select a vertex inside the shape, read it, write it back and finish in
 * OutlineChanged, which marks the document modified and notifies the window. Vertex numbers start
 * at 1 here, with -1 for no selection, while the shape counts from 0; SelectInShape converts
 * between them. Saving passes through CanSave, so an outline that is too short or invalid isn't
 * written.
 */
#include "outlinepaddoc.h"

#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include "common/regularfile.h"
#include "corekit/limits.h"
#include "corekit/textfiles.h"
#include "corekit/texthelp.h"
#include "corekit/vgen.h"
#include "envkit/installdirs.h"
#include "pictures.h"
#include "platform/sys/desktop.h"
#include "platform/ui/qtcolour.h"
#include "platform/ui/seams.h"
#include "platform/ui/writefailure.h"
#include "stencildialogs.h"
#include "stringtable.h"

namespace outlinepad {

using platform::ui::IDYES;
using platform::ui::MB_ICONEXCLAMATION;
using platform::ui::MB_ICONINFORMATION;
using platform::ui::MB_OK;
using platform::ui::MB_YESNO;

namespace {

constexpr const char* kNewFileName = "outlinepad";
constexpr const char* kShapeEnding = ".rsf";
constexpr const char* kSaveAsTitle = "Save as a Talvo Shape File";
constexpr const char* kSaveAsFilter = "Talvo Shape File (*.RSF)|*.rsf||";
constexpr QPoint kOriginMark(384, 384);  // the origin mark's top left corner
// The lowest byte is the red part, so this isn't the 0xRRGGBB order.
constexpr uint32_t kClosingEdgeColour = 0x0000FF;  // red, the open edge while creating

// Each shape initialised here needs a matching RVTerminate before it is freed: ReplaceStencil, the
// destructor and a failed load see to that.
std::unique_ptr<CRVGen> MakeShape() {
  auto shape = std::make_unique<CRVGen>();
  shape->RVInitialise();
  return shape;
}

// Marks are drawn with their top left corner 16 units left of and above the point.
void DrawMark(QPainter& painter, int id, const QPoint& at) {
  painter.drawImage(at - QPoint(kMarkSide / 2, kMarkSide / 2), Mark(id));
}

}  // namespace

// Empty when the folder can't be found.
std::string MediaFolder() {
  char folder[RU_MAX_PATH + 1] = "";
  return RSGetMediaDir(folder) ? folder : "";
}

// Stencil y grows upwards and drawing y downwards, hence the subtraction. The cast drops
// fractions, so a point taken through here and back through ToStencil can move by less than one
// drawing unit.
QPoint ToLogical(StencilPoint p) {
  return {static_cast<int>(p.x * kUnitsPerStencil + kOriginLogical),
          static_cast<int>(kOriginLogical - p.y * kUnitsPerStencil)};
}

StencilPoint ToStencil(const QPoint& logical) {
  return {static_cast<float>(logical.x() - kOriginLogical) / kUnitsPerStencil,
          static_cast<float>(kOriginLogical - logical.y()) / kUnitsPerStencil};
}

COutlinepadDoc::COutlinepadDoc(QWidget* window) : window_(window), pathName_(kNewFileName) { NewStencil(); }

COutlinepadDoc::~COutlinepadDoc() {
  if (stencil_) stencil_->RVTerminate();
}

// No handler is set while the constructor runs, so its NewStencil call goes unannounced.
void COutlinepadDoc::UpdateAllViews() {
  if (changed_) changed_();
}

// Only the last part of the path is shown: "shapes/cell.rsf" gives "cell.rsf - " and the document
// name.
std::string COutlinepadDoc::Title() const {
  return std::filesystem::path(pathName_).filename().string() + " - " + String(kStrDocument);
}

// ---- Stencils ----------------------------------------------------------------------------------

void COutlinepadDoc::ReplaceStencil(std::unique_ptr<CRVGen> stencil) {
  if (stencil_) stencil_->RVTerminate();
  stencil_ = std::move(stencil);
}

// Starts an outline with a single vertex at the origin, which is why a count below 2 elsewhere
// means that nothing has been drawn yet. It leaves the file name, the modified flag and the views
// alone; callers deal with those.
void COutlinepadDoc::NewStencil() {
  state.mode = Mode::Create;
  state.selected = -1;
  auto shape = MakeShape();
  const D3DVECTOR origin{0, 0, 0};
  shape->RVAddSeedVertex(&origin);
  ReplaceStencil(std::move(shape));
  // While creating, the last vertex is the selected one.
  state.selected = VertexCount();
}

// The file is read into a separate shape, so a failure leaves the current stencil, mode and
// selection as they were. Success enters Drag mode with nothing selected.
bool COutlinepadDoc::LoadStencil(const std::string& path) {
  if (!common::IsRegularFile(path.c_str())) return false;
  auto shape = MakeShape();
  if (!shape->RVRestore(path.c_str())) {
    shape->RVTerminate();
    return false;
  }
  char folder[RU_MAX_PATH + 1] = "";
  if (RUGetPathFromFile(folder, path.c_str())) RUDeRelativiseRSF(folder, path.c_str());
  ReplaceStencil(std::move(shape));
  state.mode = Mode::Drag;
  state.selected = -1;
  pathName_ = path;
  state.modified = false;
  UpdateAllViews();
  return true;
}

// After a failed write the document stays marked as modified, so closing still asks about the
// changes.
bool COutlinepadDoc::SaveStencil(const std::string& path) {
  if (!stencil_ || !stencil_->RVSave(path.c_str())) return false;
  state.modified = false;
  return true;
}

// An unknown code yields an empty outline and changes nothing. Otherwise the result counts as
// modified, because no file holds this outline yet.
bool COutlinepadDoc::ApplyTemplate(int code) {
  const auto outline = TemplateOutline(code);
  if (outline.empty()) return false;
  auto shape = MakeShape();
  for (const StencilPoint& p : outline) {
    const D3DVECTOR v{p.x, p.y, 0};
    shape->RVAddSeedVertex(&v);
  }
  ReplaceStencil(std::move(shape));
  state.mode = Mode::Drag;
  state.selected = -1;
  state.modified = true;
  UpdateAllViews();
  return true;
}

void COutlinepadDoc::ChooseTemplate() {
  CStencilTemplateDlg dialog(window_);
  // Cancelling the dialog and a code without an outline are treated alike: both fall back to a new
  // stencil drawn from scratch. A chosen square or star brings the help on modifying an outline,
  // any other template the help for a new stencil.
  const bool chosen = dialog.Run() == platform::ui::IDOK && ApplyTemplate(dialog.Code());
  if (chosen) {
    const bool modifyHelp = dialog.Code() == kTemplateSquare || dialog.Code() == kTemplateStar;
    platform::ui::MessageBox(window_, String(modifyHelp ? kStrModify : kStrNewStencil),
                             String(modifyHelp ? kStrModifyTitle : kStrNewStencilTitle), MB_OK | MB_ICONINFORMATION);
  } else {
    NewStencil();
    platform::ui::MessageBox(window_, String(kStrNewStencil), String(kStrNewStencilTitle), MB_OK | MB_ICONINFORMATION);
    state.modified = false;
  }
  UpdateAllViews();
}

// ---- New, open, save, close --------------------------------------------------------------------

int COutlinepadDoc::AskSaveChanges(int textId) {
  return platform::ui::MessageBox(window_, String(textId), String(kStrSaveChangesTitle),
                                  MB_YESNO | MB_ICONEXCLAMATION);
}

bool COutlinepadDoc::SaveBeforeReplacing() {
  // With fewer than two vertices there is nothing that CanSave would accept, so no question is
  // asked.
  if (!state.modified || VertexCount() < 2) return true;
  // Anything but Yes lets the caller go on and drop the changes.
  if (AskSaveChanges(kStrSaveChanges) != IDYES) return true;
  // A Yes that did not save keeps the stencil.
  return OnFileSaveAs();
}

bool COutlinepadDoc::OnNewDocument() {
  // Stops only when the user wanted to save and the save didn't happen.
  if (!SaveBeforeReplacing()) return false;
  NewStencil();
  // A new stencil has no file yet: Save must not write over the file edited before.
  state.fileName.clear();
  pathName_ = kNewFileName;
  askBeforeOverwrite_ = false;
  platform::ui::MessageBox(window_, String(kStrNewStencil), String(kStrNewStencilTitle), MB_OK | MB_ICONINFORMATION);
  state.modified = false;
  UpdateAllViews();
  return true;
}

// The callers have already set state.fileName to the file that couldn't be read, so Save would go
// straight to it. askBeforeOverwrite_ makes OnFileSave ask before replacing contents that were
// never shown to the user. It must be set here, after the callers have cleared it.
void COutlinepadDoc::UnrecognisedFile() {
  platform::ui::MessageBox(window_, String(kStrFormat), String(kStrFormatTitle), MB_OK | MB_ICONEXCLAMATION);
  NewStencil();
  platform::ui::MessageBox(window_, String(kStrNewStencil), String(kStrNewStencilTitle), MB_OK | MB_ICONINFORMATION);
  state.modified = false;
  askBeforeOverwrite_ = true;
}

bool COutlinepadDoc::OnOpenDocument(const std::string& path) {
  if (!SaveBeforeReplacing() || path.empty()) return false;
  if (path.size() > kMaxPath) {
    platform::ui::MessageBox(window_, Format(kStrPathTooLong, path), String(kStrDocument), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  {
    // A trial open that separates a file that can't be opened, which ends with false, from one
    // whose contents aren't understood, which is handled further down. The block closes the file
    // before LoadStencil opens it again.
    std::unique_ptr<FILE, common::FileCloser> file(common::OpenRegularFile(path.c_str()));
    if (!file) {
      platform::ui::MessageBox(window_, Format(kStrCannotOpen, path), String(kStrDocument), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  }
  state.fileName = path;
  askBeforeOverwrite_ = false;
  long lines = 0;
  if (LoadStencil(path)) {
    platform::ui::MessageBox(window_, String(kStrModify), String(kStrModifyTitle), MB_OK | MB_ICONINFORMATION);
  } else if (RUCountLinesInFile(path.c_str(), &lines) && lines <= 1) {
    ChooseTemplate();
  } else {
    UnrecognisedFile();
  }
  // LoadStencil sets this only on success; repeating it here puts the file's name in the title for
  // the template and unrecognised cases too. True is returned in those cases as well, since the
  // editor is ready for work.
  pathName_ = path;
  UpdateAllViews();
  return true;
}

void COutlinepadDoc::OnFileOpen() {
  if (!SaveBeforeReplacing()) return;
  platform::ui::FileRequest request;
  request.mode = platform::ui::FileRequest::Mode::Open;
  request.title = String(kStrChooseShape);
  request.filters = {{String(kStrShapeFilter), "*.rsf"}};
  // The dialog starts at the current file, or in the media folder when there is none.
  request.initial = state.fileName.empty() ? MediaFolder() : state.fileName;
  request.mustExist = true;
  const auto chosen = platform::ui::ChooseFile(window_, request);
  if (!chosen || chosen->empty()) return;
  if (chosen->size() > kMaxPath) {
    platform::ui::MessageBox(window_, Format(kStrPathTooLong, *chosen), String(kStrDocument), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  state.fileName = *chosen;
  askBeforeOverwrite_ = false;
  // Unlike OnOpenDocument, this path offers no template for a nearly empty file.
  if (!LoadStencil(*chosen)) UnrecognisedFile();
  UpdateAllViews();
}

// With quiet set the answer is given without a message; CanCloseFrame uses that because it asks a
// question of its own.
bool COutlinepadDoc::CanSave(bool quiet) {
  if (VertexCount() < 2) {
    if (!quiet) platform::ui::MessageBox(window_, String(kStrNoVertices), String(kStrNoVerticesTitle), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!stencil_->RVIsValid(3)) {
    if (!quiet) platform::ui::MessageBox(window_, String(kStrInvalid), String(kStrInvalidTitle), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

bool COutlinepadDoc::ConfirmReplace(const std::string& path) {
  std::error_code error;
  // The error code version doesn't throw. A lookup that fails counts as no file there, and the
  // write that follows shows whether the path can be used.
  if (!std::filesystem::exists(path, error)) return true;
  return platform::ui::MessageBox(window_, Format(kStrReplace, path), String(kStrReplaceTitle),
                                  MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

bool COutlinepadDoc::WriteTo(const std::string& path) {
  if (SaveStencil(path)) return true;
  platform::ui::MessageBox(window_, Format(kStrCannotWrite, platform::ui::WriteFailure(path, errno)),
                           String(kStrCannotSaveTitle), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool COutlinepadDoc::OnFileSave() {
  // Without a file name there is no target yet, so Save turns into Save As.
  if (state.fileName.empty()) return OnFileSaveAs();
  if (!CanSave(false)) return false;
  if (askBeforeOverwrite_ && !ConfirmReplace(state.fileName)) return false;
  if (!WriteTo(state.fileName)) return false;
  // The file now holds this outline, so later saves needn't ask again.
  askBeforeOverwrite_ = false;
  UpdateAllViews();
  return true;
}

bool COutlinepadDoc::OnFileSaveAs() {
  // Checked before the dialog, so the user doesn't choose a name for an outline that can't be
  // saved.
  if (!CanSave(false)) return false;
  platform::ui::FileRequest request;
  request.mode = platform::ui::FileRequest::Mode::Save;
  request.title = kSaveAsTitle;
  request.filters = platform::ui::ParseFilterString(kSaveAsFilter);
  // A new stencil is the user's: offered in their documents folder, not in the install, which
  // users cannot write.
  request.initial = !state.fileName.empty() ? state.fileName
                                            : platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents);
  // The ending is added before the question about replacing a file, so the question names the
  // file that is written.
  request.promptOverwrite = false;
  const auto chosen = platform::ui::ChooseFile(window_, request);
  if (!chosen || chosen->empty()) return false;
  std::string path = *chosen;
  // "cell" becomes "cell.rsf", while "cell.RSF" is kept because case is ignored. The length check
  // comes afterwards so that it counts the added ending.
  if (!common::EndsWithNoCase(path, kShapeEnding)) path += kShapeEnding;
  if (path.size() > kMaxPath) {
    platform::ui::MessageBox(window_, Format(kStrPathTooLong, path), String(kStrCannotSaveTitle), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!ConfirmReplace(path) || !WriteTo(path)) return false;
  // The names change only after a successful write; a refused or failed one leaves the document
  // tied to its earlier file.
  state.fileName = path;
  pathName_ = path;
  askBeforeOverwrite_ = false;
  UpdateAllViews();
  return true;
}

bool COutlinepadDoc::CanCloseFrame() {
  if (!state.modified) return true;
  // The outline can't be saved as it stands, so the only choice is to close without saving: Yes
  // closes, anything else returns to the editor.
  if (!CanSave(true)) {
    return platform::ui::MessageBox(window_, String(kStrCloseInvalid), String(kStrCloseInvalidTitle),
                                    MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
  }
  // Anything but Yes closes and drops the changes.
  if (AskSaveChanges(kStrSaveChangesOnClose) != IDYES) return true;
  // A file from the command line is saved in place, in line with Save As being off for it. If the
  // save is cancelled or fails, the window stays open.
  return state.fileFromCommandLine ? OnFileSave() : OnFileSaveAs();
}

// ---- Vertices ----------------------------------------------------------------------------------

int COutlinepadDoc::VertexCount() const {
  int count = 0;
  // A missing shape and a failed query both count as 0 vertices.
  return stencil_ && stencil_->RVGetNumVertices(&count) ? count : 0;
}

// Returns copies in outline order, so index i belongs to vertex number i + 1.
std::vector<StencilPoint> COutlinepadDoc::Vertices() const {
  std::vector<StencilPoint> points;
  if (!stencil_) return points;
  D3DVECTOR v{};
  for (int more = stencil_->RVGetFirstSeedVertex(&v); more; more = stencil_->RVGetNextSeedVertex(&v))
    points.push_back({v.x, v.y});
  return points;
}

// Vertex 3 is seed 2 in the shape, and -1 is turned down before it gets there. Although const,
// this moves the shape's own selection, so each user calls it right before reading or changing the
// selected seed.
bool COutlinepadDoc::SelectInShape(int number) const {
  return stencil_ && number >= 1 && stencil_->RVSelectSeedVertexByNumber(number - 1);
}

std::optional<StencilPoint> COutlinepadDoc::GetVertex(int number) const {
  D3DVECTOR v{};
  if (!SelectInShape(number) || !stencil_->RVGetSelectedSeedVertex(&v)) return std::nullopt;
  return StencilPoint{v.x, v.y};
}

std::optional<int> COutlinepadDoc::FindNearestVertex(StencilPoint p, float radius) const {
  std::optional<int> nearest;
  // Starting from the radius leaves out vertices at or beyond it. The strict comparison below lets
  // the lower number win a tie: with radius 0.5 and distances 0.3, 0.2 and 0.2 the result is 2.
  float best = radius;
  const std::vector<StencilPoint> points = Vertices();
  for (size_t i = 0; i < points.size(); ++i) {
    const float distance = std::sqrt((points[i].x - p.x) * (points[i].x - p.x) + (points[i].y - p.y) * (points[i].y - p.y));
    if (distance < best) {
      best = distance;
      nearest = static_cast<int>(i) + 1;
    }
  }
  return nearest;
}

// The limits themselves are outside the permitted range.
bool COutlinepadDoc::IsWithinLimits(StencilPoint p) {
  return p.x > -kLimit && p.x < kLimit && p.y > -kLimit && p.y < kLimit;
}

// Every edit of the outline ends here. In Create mode the selection always moves to the last
// vertex, even when a deletion has just cleared it.
void COutlinepadDoc::OutlineChanged() {
  state.modified = true;
  // Triangles of the old outline would be stale.
  if (state.mode == Mode::Tessellation) state.mode = Mode::Drag;
  if (state.mode == Mode::Create) state.selected = VertexCount();
  UpdateAllViews();
}

void COutlinepadDoc::AddVertex(StencilPoint p) {
  if (!stencil_) return;
  const D3DVECTOR v{p.x, p.y, 0};
  stencil_->RVAddSeedVertex(&v);
  OutlineChanged();
}

// The vertex is read first so that only x and y change and its third coordinate is kept.
void COutlinepadDoc::MoveSelectedVertex(StencilPoint p) {
  D3DVECTOR v{};
  if (!SelectInShape(state.selected) || !stencil_->RVGetSelectedSeedVertex(&v)) return;
  v.x = p.x;
  v.y = p.y;
  stencil_->RVUpdateSelectedSeedVertex(&v);
  OutlineChanged();
}

void COutlinepadDoc::DeleteSelectedVertex() {
  if (!SelectInShape(state.selected)) return;
  stencil_->RVDeleteSelectedSeedVertex();
  // The old number would now mean the following vertex: after deleting 3 of 5, number 3 is the
  // former 4.
  state.selected = -1;
  OutlineChanged();
}

void COutlinepadDoc::InsertVertexAfterSelected() {
  const auto selected = GetVertex(state.selected);
  if (!selected) return;
  // The new vertex lies up and to the left of the selected one in the drawing, as larger y is
  // higher there.
  const StencilPoint added{selected->x - kInsertOffset, selected->y + kInsertOffset};
  if (!IsWithinLimits(added) || !SelectInShape(state.selected)) return;
  const D3DVECTOR v{added.x, added.y, 0};
  if (!stencil_->RVInsertAfterSelectedSeedVertex(&v)) return;
  // The selection passes to the new vertex: inserting after 2 makes it number 3, and the former 3
  // becomes 4.
  state.selected += 1;
  OutlineChanged();
}

// ---- Outline commands --------------------------------------------------------------------------

template <class Change>
void COutlinepadDoc::ChangeEveryVertex(Change change) {
  // Applies change to the vertices one by one but reports a single change at the end, so the views
  // are told once per command. An empty outline isn't marked as modified.
  const int count = VertexCount();
  if (count == 0) return;
  for (int number = 1; number <= count; ++number) {
    D3DVECTOR v{};
    if (!SelectInShape(number) || !stencil_->RVGetSelectedSeedVertex(&v)) continue;
    change(v);
    stencil_->RVUpdateSelectedSeedVertex(&v);
  }
  OutlineChanged();
}

void COutlinepadDoc::OnFlipVertical() {
  // Mirrors left and right, across the vertical axis.
  ChangeEveryVertex([](D3DVECTOR& v) { v.x = -v.x; });
}

void COutlinepadDoc::OnFlipHorizontal() {
  // Mirrors top and bottom, across the horizontal axis.
  ChangeEveryVertex([](D3DVECTOR& v) { v.y = -v.y; });
}

// Moves the outline to the other side of an axis so that it touches it: the extreme coordinate
// of larger size (the smaller one on a tie) is subtracted from every vertex.
void COutlinepadDoc::Shift(bool vertical) {
  const std::vector<StencilPoint> points = Vertices();
  if (points.empty()) return;
  const auto coordinate = [vertical](const StencilPoint& p) { return vertical ? p.x : p.y; };
  float smallest = coordinate(points.front()), largest = smallest;
  for (const StencilPoint& p : points) {
    smallest = std::min(smallest, coordinate(p));
    largest = std::max(largest, coordinate(p));
  }
  // For x from 1 to 3 this is 3, and the outline ends up from -2 to 0. For x from -2 to 1 it is
  // -2, giving 0 to 3. On a tie such as -2 to 2 the smaller one is taken, giving 0 to 4.
  const float by = std::fabs(largest) > std::fabs(smallest) ? largest : smallest;
  ChangeEveryVertex([vertical, by](D3DVECTOR& v) { (vertical ? v.x : v.y) -= by; });
}

void COutlinepadDoc::OnShiftVertical() { Shift(true); }
void COutlinepadDoc::OnShiftHorizontal() { Shift(false); }

// Moves the middle of the bounding box to the origin, however the vertices are spread inside it.
// An outline with x from 1 to 5 and y from -2 to 0 has its centre at (3, -1) and ends up with x
// from -2 to 2 and y from -1 to 1.
void COutlinepadDoc::OnCenter() {
  const std::vector<StencilPoint> points = Vertices();
  if (points.empty()) return;
  StencilPoint low = points.front(), high = low;
  for (const StencilPoint& p : points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  const StencilPoint centre{low.x + (high.x - low.x) / 2, low.y + (high.y - low.y) / 2};
  ChangeEveryVertex([centre](D3DVECTOR& v) {
    v.x -= centre.x;
    v.y -= centre.y;
  });
}

void COutlinepadDoc::OnLineColour() {
  // The colour affects only the drawing, so the document isn't marked as modified. Without a
  // choice the old colour stays.
  if (const auto colour = platform::ui::ChooseColour(window_, lineColour)) {
    lineColour = *colour;
    UpdateAllViews();
  }
}

// ---- Validity and tessellation -----------------------------------------------------------------

void COutlinepadDoc::OnIsStencilValid() {
  int text = kStrTooFewVertices;
  // The shape is asked only when there are at least two vertices; below that the text for too few
  // remains.
  if (VertexCount() >= 2) text = stencil_->RVIsValid(3) ? kStrValid : kStrCrossedEdges;
  platform::ui::MessageBox(window_, String(text), String(kStrValidTitle),
                           MB_OK | (text == kStrValid ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

// Leaves the triangles in the shape, where DrawStencil fetches them in Tessellation mode; the mode
// itself isn't changed here. Too few vertices give false without a message, a failed tessellation
// shows one.
bool COutlinepadDoc::Tessellate() {
  if (VertexCount() < 2) return false;
  if (stencil_->RVTesselateSeedPlane()) return true;
  platform::ui::MessageBox(window_, String(kStrTessellation), String(kStrTessellationTitle), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// ---- Drawing -----------------------------------------------------------------------------------

void COutlinepadDoc::DrawStencil(QPainter& painter) {
  if (!stencil_) return;
  const QPen linePen(platform::ui::ToQColor(lineColour), 1, Qt::SolidLine);
  painter.setPen(linePen);
  painter.drawImage(kOriginMark, Mark(kMarkOrigin));

  if (state.mode == Mode::Tessellation) {
    int n[3] = {};
    for (int more = stencil_->RVGetFirstTesselatedTriangle(&n[0], &n[1], &n[2]); more;
         more = stencil_->RVGetNextTesselatedTriangle(&n[0], &n[1], &n[2])) {
      QPoint corner[3];
      bool whole = true;
      for (int i = 0; i < 3 && whole; ++i) {
        D3DVECTOR v{};
        // A triangle with a corner that can't be fetched is skipped as a whole instead of being
        // drawn with a wrong point.
        whole = stencil_->RVGetSeedVertexByNumber(n[i], &v) != 0;
        corner[i] = ToLogical({v.x, v.y});
      }
      if (!whole) continue;
      for (const QPoint& p : corner) DrawMark(painter, kMarkCorner, p);
      painter.setPen(linePen);
      painter.drawLine(corner[0], corner[1]);
      painter.drawLine(corner[1], corner[2]);
      painter.drawLine(corner[2], corner[0]);
    }
    // The triangles replace the normal outline, so neither the vertex marks nor the current mark
    // below are drawn in this mode.
    return;
  }

  const std::vector<StencilPoint> points = Vertices();
  if (points.empty()) return;
  std::vector<QPoint> at;
  at.reserve(points.size());
  for (const StencilPoint& p : points) at.push_back(ToLogical(p));
  for (size_t i = 0; i < at.size(); ++i) {
    DrawMark(painter, kMarkVertex, at[i]);
    if (i > 0) painter.drawLine(at[i - 1], at[i]);
  }
  // While creating, the edge back to the first vertex is provisional and shown dotted in red; in
  // Drag mode it is drawn like the others.
  if (state.mode == Mode::Create) {
    painter.setPen(QPen(platform::ui::ToQColor(kClosingEdgeColour), 1, Qt::DotLine));
  }
  painter.drawLine(at.back(), at.front());
  painter.setPen(linePen);
  // While creating, the last vertex is current, but the lone starting vertex gets no mark. In Drag
  // mode a selection of -1 fails the range check below, so nothing is marked.
  const int current = state.mode == Mode::Create ? (at.size() > 1 ? static_cast<int>(at.size()) : -1) : state.selected;
  if (current >= 1 && current <= static_cast<int>(at.size())) DrawMark(painter, kMarkCurrent, at[current - 1]);
}

}  // namespace outlinepad
