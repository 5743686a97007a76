#include "outlinepadview.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "commands.h"
#include "common/bmpwnd.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"
#include "outlinepaddoc.h"
#include "pictures.h"
#include "platform/ui/qtcolour.h"
#include "platform/ui/seams.h"
#include "stencildialogs.h"
#include "stringtable.h"

namespace outlinepad {

namespace {

constexpr const char* kBackgroundValue = "Background";
constexpr const char* kGridValue = "Grid";
constexpr const char* kTextureValue = "Texture";
constexpr const char* kDefaultPicture = "_default_stencil_background.bmp";
constexpr const char* kBrowseBackgroundTitle = "Browse for a background picture to trace points over";
constexpr QRect kBackgroundArea(10, 10, 780, 780);
constexpr int kGridFirst = 10, kGridLast = 790, kMinorStep = 10, kMajorStep = 100, kMajorLast = 700;
constexpr uint32_t kMajorGridColour = 0xA0A000;  // red 0, green 160, blue 160
constexpr const char* kPopupMenuMany = "129";    // more than three vertices
constexpr const char* kPopupMenuThree = "130";   // its delete entry is always off

// A flag of the settings: 1 when missing or not a number.
int ReadFlag(const char* name) {
  char text[RU_MAX_PATH + 1] = "";
  int value = 1;
  if (!RUGetRegText(HKEY_CURRENT_USER, kSettingsKey, name, text) || !RUSafeATOI(text, &value)) return 1;
  return value;
}

void WriteFlag(const char* name, int value) {
  RUSetRegText(HKEY_CURRENT_USER, kSettingsKey, name, std::to_string(value).c_str());
}

}  // namespace

COutlinepadView::COutlinepadView(COutlinepadDoc& doc, std::function<QAction*(int)> actions, QWidget* parent)
    : QWidget(parent), doc_(doc), actions_(std::move(actions)), preview_(new CRBmpWnd(this)) {
  setFixedSize(kDrawingSide, kDrawingSide);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setCursor(DrawingCursor());
  setWindowIcon(ProgramIcon());
  preview_->hide();
  preview_->BWInitialise(nullptr);
  preview_->BWSetBorder(0);
  ReadSettings();
}

COutlinepadView::~COutlinepadView() = default;

void COutlinepadView::ReadSettings() {
  background_ = ReadFlag(kBackgroundValue);
  grid_ = ReadFlag(kGridValue);
  const std::string media = MediaFolder();
  picture_ = media.empty() ? "" : media + "/" + kDefaultPicture;
  char text[RU_MAX_PATH + 1] = "";
  if (RUGetRegText(HKEY_CURRENT_USER, kSettingsKey, kTextureValue, text) && text[0]) picture_ = text;
  mustLoad_ = true;
}

// ---- Painting ----------------------------------------------------------------------------------

// The picture is read once after each choice; a picture that cannot be read paints nothing.
void COutlinepadView::LoadBackground() {
  mustLoad_ = false;
  preview_->BWTerminate();
  backgroundLoaded_ = preview_->BWMakeImageTools() && preview_->BWMakeTexture() &&
                      preview_->BWLoadBitmap(picture_.c_str()) && preview_->BWShowImage(1);
}

void COutlinepadView::DrawGrid(QPainter& painter) const {
  painter.setPen(QPen(platform::ui::ToQColor(gridColour_), 1, Qt::SolidLine));
  for (int at = kGridFirst; at <= kGridLast; at += kMinorStep) {
    painter.drawLine(at, kGridFirst, at, kGridLast);
    painter.drawLine(kGridFirst, at, kGridLast, at);
  }
  painter.setPen(QPen(platform::ui::ToQColor(kMajorGridColour), 1, Qt::SolidLine));
  for (int at = 0; at <= kMajorLast; at += kMajorStep) {
    painter.drawLine(at, kGridFirst, at, kGridLast);
    painter.drawLine(kGridFirst, at, kGridLast, at);
  }
}

void COutlinepadView::Draw(QPainter& painter, bool printing) {
  if (background_ && !printing) {
    if (mustLoad_) LoadBackground();
    if (backgroundLoaded_) preview_->BWPaintDIB(&painter, &kBackgroundArea);
  }
  if (grid_) DrawGrid(painter);
  doc_.DrawStencil(painter);
}

void COutlinepadView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter, false);
}

// ---- Mouse -------------------------------------------------------------------------------------

void COutlinepadView::PickOrAdd(const QPoint& logical) {
  buttonDown_ = true;
  const StencilPoint p = ToStencil(logical);
  EditorState& state = doc_.state;
  switch (state.mode) {
    case Mode::Drag: {
      const auto nearest = doc_.FindNearestVertex(p, kPickRadius);
      state.selected = nearest.value_or(-1);
      if (nearest) {
        const StencilPoint v = doc_.GetVertex(*nearest).value_or(p);
        state.statusX = v.x;
        state.statusY = v.y;
      }
      doc_.UpdateAllViews();
      break;
    }
    case Mode::Create:
      if (doc_.FindNearestVertex(p, kPickRadius) == 1) {
        state.mode = Mode::Drag;
        state.selected = 1;
        state.statusX = state.statusY = 0;
        doc_.UpdateAllViews();
      } else {
        state.statusX = p.x;
        state.statusY = p.y;
        doc_.AddVertex(p);
      }
      break;
    case Mode::Tessellation:
      break;
  }
}

void COutlinepadView::mousePressEvent(QMouseEvent* event) {
  const QPoint logical = event->position().toPoint();
  // Only the drawing area takes clicks.
  if (!QRect(0, 0, kDrawingSide, kDrawingSide).contains(logical)) return;
  if (event->button() == Qt::LeftButton) {
    PickOrAdd(logical);
  } else if (event->button() == Qt::RightButton) {
    PickOrAdd(logical);
    buttonDown_ = false;
    if (doc_.state.mode == Mode::Drag && doc_.HasSelection()) ShowPopupMenu(event->globalPosition().toPoint());
  }
}

void COutlinepadView::mouseMoveEvent(QMouseEvent* event) {
  if (!buttonDown_ || doc_.state.mode != Mode::Drag || !doc_.HasSelection()) return;
  const StencilPoint p = ToStencil(event->position().toPoint());
  if (!COutlinepadDoc::IsWithinLimits(p)) {
    buttonDown_ = false;  // the drag ends; the vertex stays where it was last inside
    return;
  }
  doc_.state.statusX = p.x;
  doc_.state.statusY = p.y;
  doc_.MoveSelectedVertex(p);
}

void COutlinepadView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) buttonDown_ = false;
}

void COutlinepadView::ShowPopupMenu(const QPoint& global) {
  if (popup_) popup_->close();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool many = doc_.HasMoreThanThreeVertices();
  menu->setObjectName(many ? kPopupMenuMany : kPopupMenuThree);
  menu->addAction(actions_(kCmdAddVertex));
  if (many) {
    menu->addAction(actions_(kCmdDeleteVertex));
  } else {
    QAction* off = menu->addAction(QStringLiteral("&Delete Vertex"));
    off->setObjectName(QString::number(kCmdPopupDelete));
    off->setStatusTip(QString::fromStdString(Prompt(kCmdPopupDelete)));
    off->setEnabled(false);
  }
  QAction* properties = menu->addAction(QStringLiteral("&Properties"));
  properties->setObjectName(QString::number(kCmdProperties));
  connect(properties, &QAction::triggered, actions_(kCmdProperties), &QAction::trigger);
  popup_ = menu;
  menu->popup(global);
}

// ---- Commands ----------------------------------------------------------------------------------

void COutlinepadView::OnAddVertex() {
  if (doc_.HasSelection()) doc_.InsertVertexAfterSelected();
}

void COutlinepadView::OnDeleteVertex() {
  if (doc_.HasSelection() && doc_.HasMoreThanThreeVertices()) doc_.DeleteSelectedVertex();
}

void COutlinepadView::OnProperties() {
  const auto vertex = doc_.GetVertex(doc_.state.selected);
  if (!vertex) return;
  CStencilVertexDlg dialog(doc_.state.selected, vertex->x, vertex->y, window());
  if (dialog.Run() != platform::ui::IDOK) return;
  doc_.state.statusX = dialog.X();
  doc_.state.statusY = dialog.Y();
  doc_.MoveSelectedVertex({dialog.X(), dialog.Y()});
}

void COutlinepadView::OnBackground() {
  background_ = background_ ? 0 : 1;
  WriteFlag(kBackgroundValue, background_);
  doc_.UpdateAllViews();
}

void COutlinepadView::OnGrid() {
  grid_ = grid_ ? 0 : 1;
  WriteFlag(kGridValue, grid_);
  doc_.UpdateAllViews();
}

void COutlinepadView::OnTessellation() {
  if (doc_.state.mode == Mode::Tessellation) {
    doc_.state.mode = Mode::Drag;
  } else if (doc_.Tessellate()) {
    doc_.state.mode = Mode::Tessellation;
  }
  doc_.UpdateAllViews();
}

void COutlinepadView::OnSelectBackground() {
  platform::ui::FileRequest request;
  request.mode = platform::ui::FileRequest::Mode::Open;
  request.title = kBrowseBackgroundTitle;
  request.filters = {{String(kStrBitmapFilter), "*.bmp"}};
  request.initial = picture_.empty() ? MediaFolder() : picture_;
  request.mustExist = true;
  const auto chosen = platform::ui::ChooseFile(window(), request);
  if (!chosen || chosen->empty()) return;
  picture_ = *chosen;
  RUSetRegText(HKEY_CURRENT_USER, kSettingsKey, kTextureValue, picture_.c_str());
  if (!background_) OnBackground();
  mustLoad_ = true;
  update();
}

void COutlinepadView::OnGridColour() {
  if (const auto colour = platform::ui::ChooseColour(window(), gridColour_)) {
    gridColour_ = *colour;
    update();
  }
}

}  // namespace outlinepad
