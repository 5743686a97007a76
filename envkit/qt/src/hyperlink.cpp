/*
 * Draws a label's text as an underlined link and opens one of four destinations when the left
 * button is released over it. The setters store the kind of destination and the custom target; a
 * click goes through Open, which picks the launcher by that kind and hands back its result. A
 * non-zero result sets the visited flag, and the next paint reads the flag to choose the colour.
 */
#include "envkit/hyperlink.h"

#include <QMouseEvent>
#include <QPainter>

#include "corekit/shell.h"
#include "corekit/texthelp.h"
#include "platform/ui/qtcolour.h"

using platform::ui::ToQColor;

CRHyperLink::CRHyperLink(QWidget* parent) : QLabel(parent) {}

CRHyperLink::~CRHyperLink() = default;

int CRHyperLink::HPSetLinkType(int type) {
  linkType = type;
  return 1;
}

int CRHyperLink::HPGetLinkType(int* type) const {
  if (linkType == -1 || !type) return 0;
  *type = linkType;
  return 1;
}

int CRHyperLink::HPSetLinkTarget(const char* text) {
  // The text is stored under any type but -1, though Open reads it for HP_TARGET alone.
  if (linkType == -1) return 0;
  return RUSafeStrncpy(target, text ? text : "", RU_MAX_PATH);
}

int CRHyperLink::HPSetSubClassed() {
  subclassed = 1;
  return 1;
}

int CRHyperLink::HPIsSubClassed() const { return subclassed; }

int CRHyperLink::HPSetCursor(const QCursor* cursor) {
  if (cursor) setCursor(*cursor);
  else unsetCursor();
  return 1;
}

// A label that shows text is drawn as a link; one that shows a picture is drawn as it is.
void CRHyperLink::paintEvent(QPaintEvent* event) {
  if (!pixmap().isNull() || movie() || textFormat() == Qt::RichText) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QFont linkFont = font();
  linkFont.setUnderline(true);
  painter.setFont(linkFont);
  painter.setPen(ToQColor(visited ? kVisitedColour : kLinkColour));
  painter.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()), static_cast<int>(alignment()),
                   text());
}

int CRHyperLink::Open() {
  switch (linkType) {
    case HP_SUPPORT_MAIL: return RUEmailTALVOSupport(nullptr);
    case HP_LATEST_VERSION: return RULaunchTALVOWebSiteLatest(nullptr);
    case HP_TARGET: return RULaunchTALVOTargetURL(nullptr, target);
    default: return RULaunchTALVOWebSite(nullptr);
  }
}

void CRHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  // A press on the link that is dragged off before release opens nothing; position() and rect()
  // are both in the widget's own coordinates.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
    QLabel::mouseReleaseEvent(event);
    return;
  }
  // A failed launch leaves the colour alone, and nothing here sets visited back to false, not even
  // a new target.
  if (Open()) {
    visited = true;
    update();
  }
}
