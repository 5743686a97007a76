// CRHyperLink: a text label that reads as a link. It is drawn underlined in the link colour, turns
// to the visited colour once a click opened its target, shows the caller's cursor and opens the
// maker's site, a mail to support, the page of the latest version or a target of its own.
#pragma once

#include <QCursor>
#include <QLabel>

#include "corekit/limits.h"

class CRHyperLink : public QLabel {
  Q_OBJECT

 public:
  // What a click opens.
  enum { HP_WEB_SITE = 1, HP_SUPPORT_MAIL = 2, HP_LATEST_VERSION = 3, HP_TARGET = 4 };

  explicit CRHyperLink(QWidget* parent = nullptr);
  ~CRHyperLink() override;

  int HPSetLinkType(int type);       // any value but 2 to 4 opens the web site; -1 is unset
  int HPGetLinkType(int* type) const;      // 0 while unset
  int HPSetLinkTarget(const char* target);  // 0 while the type is unset
  // The owner's note that it has put this link in place of its dialog's label.
  int HPSetSubClassed();
  int HPIsSubClassed() const;
  // The cursor shown over the link; nullptr leaves the dialog's own.
  int HPSetCursor(const QCursor* cursor);

  bool HPIsVisited() const { return visited; }
  static constexpr uint32_t kLinkColour = 0xFF0000;     // 0x00BBGGRR: blue
  static constexpr uint32_t kVisitedColour = 0x800080;  // purple

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int Open();

  int linkType = HP_WEB_SITE;
  int subclassed = 0;
  bool visited = false;
  char target[RU_MAX_PATH + 1] = {};
};
