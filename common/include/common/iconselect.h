// CIconSelect: "Select a Windows Icon" (dialog 131). Shows every icon of one icon-bearing file
// (an ".ico" file, or a program or library's icon groups) and hands back the file and the chosen
// icon's position, the index the icon loader takes.
//
//   CIconSelect picker(parent);
//   picker.ISInitialise();
//   picker.ISSetSourceFile(path); picker.ISSetIconIndex(index);
//   if (picker.DoModal() == IDOK) { picker.ISGetSourceFile(path); picker.ISGetIconIndex(index); }
//   picker.ISTerminate();
//
// Icons are read from the file's bytes (CRmIcon); no module is ever loaded or run to list them.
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

  explicit CIconSelect(QWidget* parent = nullptr);

  int ISInitialise();
  int ISSetSourceFile(const char* path);
  int ISSetIconIndex(int index) { index_ = index; return 1; }
  int ISSetInstance(void* instance) { instance_ = instance; return 1; }
  int DoModal() { return Run(); }
  int ISGetSourceFile(char* out) const;  // 261 characters; 0 when the source is empty
  int ISGetIconIndex(int& index) const { index = index_; return 1; }
  int ISGetIconIndexText(char* out) const;
  int ISTerminate();

  // The icons of a file in position order: one for a readable ".ico", the icon groups of a 32- or
  // 64-bit program or library (".dll", ".exe", ".cpl"), else its 16-bit icon images; none for
  // anything else.
  static std::vector<QImage> ReadIcons(const std::string& file);
  int ISCountIcons(const char* file) const;
  int ISFillIconList(const char* file);

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  void Browse();

  int index_ = 0;
  void* instance_ = nullptr;
  std::string source_;
};
