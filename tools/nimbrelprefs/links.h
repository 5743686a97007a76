// The "Internet" page: the screen saver's home page and more worlds (named by the setup), the
// maker's site and its contact page, each a link that opens with the desktop's default application.
#pragma once

#include "setuppage.h"

namespace nimbrelprefs {

class CANXLinks : public SetupPage {
 public:
  static constexpr int kTemplate = 137;
  enum : int { kHomeLink = 1021, kMakerLink = 1022, kWorldsLink = 1023, kContactLink = 1024 };
  explicit CANXLinks(SaverSetup& setup);
  void Fill() override;

  std::string homeText, worldsText;      // [WBR], [XWS]
  std::string homeTarget, worldsTarget;  // [TBL], [XWU]
  int Attachments() const { return attachments_; }

 protected:
  void OnSetActive() override;

 private:
  int attachments_ = 0;
};

// Only web and mail addresses open from a link.
bool IsLinkAddress(const std::string& target);

}  // namespace nimbrelprefs
