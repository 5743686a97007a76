// The settings sheet's small pages: Logs (the error and upgrade logs, opened as documents), Plugins
// (whether the desktop ignores stream plug-ins; the plug-in tool), Account (where the product is
// installed; About) and Internet (links to the maker's pages and support).
#pragma once

#include "sheet.h"

namespace deskprefs {

class CRSLog : public SetupPage {
 public:
  enum : int { kTemplate = 133, kErrorLog = 1007, kUpgradeLog = 1008 };
  CRSLog();

 private:
  void OpenLog(const std::string& log);  // "" when its folder cannot be had
};

class CRSPlugin : public SetupPage {
 public:
  enum : int { kTemplate = 146, kPlugdesk = 1039, kDownload = 1055, kIgnore = 1056 };
  CRSPlugin();

 protected:
  void OnSetActive() override;

 private:
  int ignore_ = 0;
};

class CRSMyInfo : public SetupPage {
 public:
  enum : int { kTemplate = 147, kInstalled = 1025, kAbout = 1016 };
  CRSMyInfo();

 protected:
  void OnInitPage() override;
};

class CRSContact : public SetupPage {
 public:
  enum : int { kTemplate = 141, kHome = 1031, kFreebits = 1032, kUsers = 1033, kSaver = 1034, kContact = 1035, kMail = 1036 };
  CRSContact();

  // The number of times a link was put in place (each once per run).
  int Subclassed() const { return subclassed_; }

 protected:
  void OnSetActive() override;

 private:
  int subclassed_ = 0;
};

}  // namespace deskprefs
