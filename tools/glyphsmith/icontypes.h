// The icon-type dialogs of the wizard: the associated icon type of the item (and loading the
// pages from a type), the list of icon types with adding, updating, deleting and saving, and the
// quick view of one type beside the wizard's values. They work on the process's icon-type list.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CRFileType;

namespace glyphsmith {

class CIconCmd : public platform::ui::Dialog {
 public:
  explicit CIconCmd(QWidget* parent = nullptr);
  void ICClear();
  void ICSetAssociation(const std::string& name);
  const std::string& ICGetAssociation() const { return association_; }
  void ICSetListFile(const std::string& path);
  const std::string& ICGetListFile() const { return listFile_; }

  std::string target;

 protected:
  void OnInitDialog() override;

 private:
  void Fill();
  void UpdateProperties();
  void Associate();
  void IconTypes();
  std::string association_, selected_, listFile_;
};

class CIconFType : public platform::ui::Dialog {
 public:
  explicit CIconFType(QWidget* parent = nullptr);
  void ITClear();
  void ITSetTypeName(const std::string& name) { current_ = name; }
  const std::string& ITGetTypeName() const { return current_; }
  void ITSetListFile(const std::string& path);
  const std::string& ITGetListFile() const { return listFile_; }
  bool Changed() const { return changed_; }

  std::string target;

 protected:
  void OnInitDialog() override;

 private:
  void Fill();
  void ShowEntry();
  void AddOrUpdate();
  void Delete();
  void QuickView();
  void BrowseList();
  bool Save();
  void SaveAs();
  void BrowseProgram();
  void Leave();
  std::string current_, listFile_;
  std::string name_, ending_, program_, arguments_;
  bool changed_ = false;
};

class CIconQuick : public platform::ui::Dialog {
 public:
  explicit CIconQuick(QWidget* parent = nullptr);
  void IQClear() { type_ = nullptr; }
  void IQSetFileType(const CRFileType* type) { type_ = type; }

  std::string target, typeName;

 protected:
  void OnInitDialog() override;

 private:
  const CRFileType* type_ = nullptr;
};

// Fills a combo box with the names of the process's icon types, sorted, and selects name (the
// first entry when the list has no such name).
void FillTypeNames(platform::ui::ControlSet& set, int combo, const std::string& name);

}  // namespace glyphsmith
