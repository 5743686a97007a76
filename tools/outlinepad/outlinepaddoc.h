// COutlinepadDoc: the stencil being edited (the seed outline of one extruded shape, a CRVGen) and
// every change to it: new stencils and templates, opening and saving shape files, vertex edits,
// mirror, shift and centre commands, the validity test and the tessellation, and drawing the
// outline. It also keeps the editor state that the view and the frame read.
//
// The editor numbers vertices from 1; the shape numbers them from 0 and keeps a selection of its
// own that walks, tessellation and drawing move, so each vertex operation first selects the
// editor's vertex by number.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "templates.h"

class CRVGen;
class QPainter;
class QPoint;
class QWidget;

namespace outlinepad {

enum class Mode { Create = 0, Drag = 1, Tessellation = 2 };

// What the document, the view and the frame share (one set per program).
struct EditorState {
  Mode mode = Mode::Create;
  int selected = -1;             // the selected vertex, counted from 1; -1 for none
  float statusX = 0, statusY = 0;  // the vertex last picked, moved or added
  std::string fileName;          // where Save writes; empty before the first save or open
  bool fileFromCommandLine = false;
  bool modified = false;
};

// The drawing area: 800 by 800 logical units, one stencil unit is 100 of them, origin in the middle.
inline constexpr int kDrawingSide = 800;
inline constexpr int kOriginLogical = 400;
inline constexpr float kUnitsPerStencil = 100.0f;
inline constexpr float kLimit = 3.95f;  // dragged and inserted vertices stay inside +-3.95
inline constexpr float kInsertOffset = 0.16f;
inline constexpr size_t kMaxPath = 260;

// The install's media folder, where the browsers start ("" when it cannot be named).
std::string MediaFolder();

// A stencil point's logical point, each coordinate truncated to a whole unit.
QPoint ToLogical(StencilPoint p);
// A logical point's stencil point (multiples of 0.01).
StencilPoint ToStencil(const QPoint& logical);

class COutlinepadDoc {
 public:
  explicit COutlinepadDoc(QWidget* window = nullptr);
  ~COutlinepadDoc();
  COutlinepadDoc(const COutlinepadDoc&) = delete;
  COutlinepadDoc& operator=(const COutlinepadDoc&) = delete;

  // The window message boxes belong to, and what runs after every change (the views redraw, the
  // frame works out its commands' states).
  void SetWindow(QWidget* window) { window_ = window; }
  void SetChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }
  void UpdateAllViews();

  EditorState state;
  uint32_t lineColour = 0;  // 0x00BBGGRR

  // The framework's side: the document's path name (shown in the title; "outlinepad" for a new one).
  const std::string& PathName() const { return pathName_; }
  std::string Title() const;

  // Commands.
  bool OnNewDocument();                              // 57600
  bool OnOpenDocument(const std::string& path);      // a file from the command line or the shell
  void OnFileOpen();                                 // 32775
  bool OnFileSave();                                 // 32776: true when written
  bool OnFileSaveAs();                               // 32777: true when written
  bool CanCloseFrame();                              // the close step: false keeps the window open
  void OnIsStencilValid();                           // 32789
  void OnFlipVertical();                             // 32795: x := -x
  void OnFlipHorizontal();                           // 32796: y := -y
  void OnShiftVertical();                            // 32797
  void OnShiftHorizontal();                          // 32798
  void OnCenter();                                   // 32803
  void OnLineColour();                               // 32809

  // Operations for the view.
  void NewStencil();
  bool LoadStencil(const std::string& path);
  bool SaveStencil(const std::string& path);
  void ChooseTemplate();
  bool ApplyTemplate(int code);  // false for a code without an outline
  std::optional<int> FindNearestVertex(StencilPoint p, float radius) const;
  void AddVertex(StencilPoint p);
  void MoveSelectedVertex(StencilPoint p);
  void DeleteSelectedVertex();
  void InsertVertexAfterSelected();
  std::optional<StencilPoint> GetVertex(int number) const;
  static bool IsWithinLimits(StencilPoint p);
  bool Tessellate();
  bool HasMoreThanThreeVertices() const { return VertexCount() > 3; }
  bool HasSelection() const { return state.selected != -1; }
  int VertexCount() const;
  std::vector<StencilPoint> Vertices() const;
  CRVGen* Stencil() const { return stencil_.get(); }

  // Draws the outline in the current mode; painter in logical units.
  void DrawStencil(QPainter& painter);

 private:
  int AskSaveChanges(int textId);
  bool SaveBeforeReplacing();  // the save question before New and Open; false: stop
  bool CanSave(bool quiet);  // shows why not unless quiet
  bool WriteTo(const std::string& path);
  bool ConfirmReplace(const std::string& path);
  void UnrecognisedFile();
  void ReplaceStencil(std::unique_ptr<CRVGen> stencil);
  bool SelectInShape(int number) const;  // the editor's vertex becomes the shape's selection
  void OutlineChanged();
  template <class Change>
  void ChangeEveryVertex(Change change);
  void Shift(bool vertical);

  QWidget* window_;
  std::function<void()> changed_;
  std::unique_ptr<CRVGen> stencil_;
  std::string pathName_;
  // After a file was not recognised its name stays the current file name: the first save onto it
  // asks before replacing it.
  bool askBeforeOverwrite_ = false;
};

}  // namespace outlinepad
