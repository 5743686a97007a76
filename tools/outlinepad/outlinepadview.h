// COutlinepadView: the 800 by 800 drawing area (one widget pixel is one logical unit; the frame
// scrolls it). It paints the background picture to trace over, the grid and the outline, turns
// clicks and drags into the document's vertex operations, offers the pop-up menu on the right
// button and carries out the view's commands. Its settings (background and grid on or off, the
// background picture) are the user's, under "Software\talvo3d\OUTLINEPAD\CurrentVersion".
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class CRBmpWnd;
class QAction;


namespace outlinepad {

class COutlinepadDoc;

inline constexpr const char* kSettingsKey = "Software\\talvo3d\\OUTLINEPAD\\CurrentVersion";
inline constexpr float kPickRadius = 0.16f;

class COutlinepadView : public QWidget {
  Q_OBJECT

 public:
  // actions: the frame's action of a command id, for the pop-up menus.
  COutlinepadView(COutlinepadDoc& doc, std::function<QAction*(int)> actions, QWidget* parent = nullptr);
  ~COutlinepadView() override;

  // Paints the drawing into painter, in logical units; printing leaves the background out.
  void Draw(QPainter& painter, bool printing);

  // Commands of the view.
  void OnAddVertex();          // 32771
  void OnDeleteVertex();       // 32772
  void OnProperties();         // 32773
  void OnBackground();         // 32774
  void OnGrid();               // 32786
  void OnTessellation();       // 32792
  void OnSelectBackground();   // 32807
  void OnGridColour();         // 32808

  bool BackgroundOn() const { return background_ != 0; }
  bool GridOn() const { return grid_ != 0; }
  const std::string& BackgroundPicture() const { return picture_; }
  uint32_t GridColour() const { return gridColour_; }
  bool BackgroundLoaded() const { return backgroundLoaded_; }
  // The pop-up menu shown last, while it is open (object name "129" or "130").
  QMenu* PopupMenu() const { return popup_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ReadSettings();
  void PickOrAdd(const QPoint& logical);
  void ShowPopupMenu(const QPoint& logical);
  void LoadBackground();
  void DrawGrid(QPainter& painter) const;

  COutlinepadDoc& doc_;
  std::function<QAction*(int)> actions_;
  bool buttonDown_ = false;
  int background_ = 1;
  int grid_ = 1;
  std::string picture_;
  bool mustLoad_ = true;
  bool backgroundLoaded_ = false;
  CRBmpWnd* preview_;  // loads and paints the background picture; never shown itself
  uint32_t gridColour_ = 0xC0C0C0;
  QPointer<QMenu> popup_;
};

}  // namespace outlinepad
