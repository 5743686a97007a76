// CIconSelect: "Select a Windows Icon" (dialog 131). Shows every icon of one icon-bearing file
// (an ".ico" file, or a program or library's icon groups) and hands back the file and the chosen
// icon's position, the index the icon loader takes. Programs and documents of this system carry
// no icons inside: a desktop entry shows its Icon=, any other file the desktop's icon for its
// kind, each through the one-image .ico that the loader reads (common/desktopicons.h); that file
// is the one handed back.
//
//   CIconSelect picker(parent);
//   picker.ISInitialise();
//   picker.ISSetSourceFile(path); picker.ISSetIconIndex(index);
//   if (picker.DoModal() == IDOK) { picker.ISGetSourceFile(path); picker.ISGetIconIndex(index); }
//   picker.ISTerminate();
//
// Icons are read from the file's bytes (CRmIcon); no module is ever loaded or run to list them.
// An empty source opens on the system's own icon library in the install's media/icons.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class CIconSelect : public platform::ui::Dialog {
 public:
  enum : int { kTemplate = 131, kSource = 1004, kBrowse = 1005, kIcons = 1007 };
  static constexpr int kSourceChars = 256;
  static constexpr int kIconSide = 32;
  static constexpr int kScrollFrom = 27;  // a chosen index above this scrolls the list to it
  static constexpr char kDefaultSource[] = "fileicons.dll";

  explicit CIconSelect(QWidget* parent = nullptr);

  int ISInitialise();
  int ISSetSourceFile(const char* path);
  int ISSetIconIndex(int index) { index_ = index; return 1; }
  int ISSetInstance(void* instance) { instance_ = instance; return 1; }
  int DoModal() { return Run(); }
  // The file whose icons are listed (261 characters); 0 when the source is empty.
  int ISGetSourceFile(char* out) const;
  int ISGetIconIndex(int& index) const { index = index_; return 1; }
  int ISGetIconIndexText(char* out) const;
  int ISTerminate();

  // The file that holds a source's icons: the source itself when it ends ".ico", ".exe", ".dll"
  // or ".cpl"; the .ico of a desktop entry's Icon= or of another file's kind; "" when none.
  static std::string IconFileOf(const std::string& source);
  // The icons of a source in position order: one for a readable ".ico", the icon groups of a 32-
  // or 64-bit program or library, else its 16-bit icon images; the one icon of any other file's
  // IconFileOf; none when that cannot be read.
  static std::vector<QImage> ReadIcons(const std::string& source);
  int ISCountIcons(const char* file) const;
  int ISFillIconList(const char* file);

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  // The icons of a file that the loader reads, in position order.
  static std::vector<QImage> IconsIn(const std::string& file);
  void Browse();
  void ScrollToChosen();

  int index_ = 0;
  void* instance_ = nullptr;
  std::string source_;
  std::string listed_;  // the file whose icons the list shows
};
