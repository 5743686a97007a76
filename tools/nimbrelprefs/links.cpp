/*
 * Builds a page of four links, two with text and targets from the setup record and two with fixed
 * ones. The constructor creates the link controls, Fill reads the record, and the first activation
 * gives each control its target and cursor. Targets are checked by their scheme before they are
 * handed over.
 */
#include "links.h"

#include <strings.h>

#include <QCursor>

#include "envkit/hyperlink.h"

namespace nimbrelprefs {

using namespace platform::ui;

namespace {

constexpr int kTextLength = 255;
constexpr const char* kMakerSite = "https://talvo3d.org/";
constexpr const char* kMakerContact = "https://talvo3d.org/contact";

// The control is made later, when the row's function is called with its parent. Only the pointer
// to text is captured, so text must outlive the page's construction; string literals do.
Row LinkRow(int id, const char* text) {
  return {Kind::Custom, id, "", 0, [text](QWidget* parent) {
            auto* link = new CRHyperLink(parent);
            link->setText(QString::fromUtf8(text));
            return static_cast<QWidget*>(link);
          }};
}

}  // namespace

bool IsLinkAddress(const std::string& target) {
  const char* t = target.c_str();
  return strncasecmp(t, "http://", 7) == 0 || strncasecmp(t, "https://", 8) == 0 || strncasecmp(t, "mailto:", 7) == 0;
}

CANXLinks::CANXLinks(SaverSetup& setup)
    : SetupPage(setup, kTemplate, "Internet",
                {{Kind::Group, IDC_STATIC, "Screensaver home page"},
                 LinkRow(kHomeLink, ""),
                 LinkRow(kWorldsLink, ""),
                 {Kind::Group, IDC_STATIC, "The TALVO 3D Desktops home page"},
                 LinkRow(kMakerLink, "talvo3d.org"),
                 LinkRow(kContactLink, "please make suggestions and report bugs")}) {
  BindText(kHomeLink, homeText, kTextLength);
  BindText(kWorldsLink, worldsText, kTextLength);
}

void CANXLinks::Fill() {
  homeText = setup_.record.firstLinkLabel;
  homeTarget = setup_.record.firstLink;
  worldsText = setup_.record.secondLinkLabel;
  worldsTarget = setup_.record.secondLink;
}

void CANXLinks::OnSetActive() {
  const QCursor hand(Qt::PointingHandCursor);
  const std::pair<int, std::string> links[] = {
      {kHomeLink, homeTarget}, {kWorldsLink, worldsTarget}, {kMakerLink, kMakerSite}, {kContactLink, kMakerContact}};
  for (const auto& [id, target] : links) {
    auto* link = dynamic_cast<CRHyperLink*>(Control(id));
    // The page can be activated repeatedly; a link already set up is skipped, so attachments_
    // counts each control once.
    if (!link || link->HPIsSubClassed()) continue;
    link->HPSetSubClassed();
    link->HPSetLinkType(CRHyperLink::HP_TARGET);
    link->HPSetLinkTarget(IsLinkAddress(target) ? target.c_str() : "");
    link->HPSetCursor(&hand);
    ++attachments_;
  }
  UpdateData(false);
}

}  // namespace nimbrelprefs
