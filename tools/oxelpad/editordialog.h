// COxelpadDlg (dialog 102, "OXEL Statement Editor"): one statement file as a table of rows, listed
// as numbered statement text, and a working row in which one row is composed and then applied by
// Replace, Insert, Append or Delete. The checks run before every save and on Validate.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "corekit/datetime.h"
#include "corekit/statementtable.h"
#include "platform/ui/dialog.h"
#include "workingrow.h"

namespace oxelpad {

class EditorDialog : public platform::ui::Dialog {
 public:
  enum : int {
    kTemplate = 102,
    kRowList = 1000,
    kAbout = 1003,
    kFileName = 1005,
    kBrowseFile = 1006,
    kReload = 1007,
    kSaveAs = 1008,
    kValidate = 1009,
    kSave = 1010,
    kEditRow = 1011,
    kDeleteRow = 1012,
    kType = 1017,
    kEvent = 1018,
    kAction = 1019,
    kMagnitude = 1020,
    kRepeat = 1021,
    kText = 1022,
    kBrowseText = 1023,
    kReplaceRow = 1024,
    kInsertRow = 1025,
    kClear = 1026,
    kAppendRow = 1027,
    kManual = 1028,
    kAt = 1040,
  };
  static constexpr size_t kMaxFileName = 256;

  explicit EditorDialog(QWidget* parent = nullptr);
  ~EditorDialog() override;

  // The file its starter named: loaded now, saved under exactly this name (the starter reads it
  // afterwards); its field and Browse stay disabled. False, with a message, for a name longer than
  // the field holds: the editor then starts without a file.
  bool OpenStarterFile(const std::string& path);

  CRDecide& Table() { return *table_; }
  const std::string& FileName() const { return fileName_; }

  // The clock of the AT dialog that "at..." opens.
  std::function<int(tagRDATETIME*)> atClock = RUGetDateTime;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  enum class LoadResult { NoName, Loaded, Missing, Unreadable };
  enum class SaveAsResult { Saved, Cancelled, Failed };
  enum class RowCommand { Replace, Insert, Append, Delete };

  // Files.
  LoadResult Load();
  void LoadAndTell();
  void BrowseFile();
  void Reload();
  void Clear();
  bool Save();
  void SaveAsCommand();
  SaveAsResult SaveAs();
  bool RunChecks();
  bool ConfirmReplacingUnreadable(const std::string& path);
  bool Store(const std::string& path);  // a failure is told, naming the file and why
  // What a file holds since the table was read from it whole or written to it.
  void KeepAsSaved(const std::string& path);
  bool HeldBy(const std::string& path);

  // The row list and the working row.
  void FillRowList();
  void FillEvents(int typeIndex);
  void SelectEvent(const std::string& event, bool insertAtTop);
  void ChooseType();
  void ChooseAction();
  void ShowWorkingRow(const WorkingRow& working);
  WorkingRow ReadWorkingRow() const;
  void EditRow();
  void Apply(RowCommand command);
  void OpenAtDialog();
  void BrowseText();
  void Tell(int titleId, int textId);

  std::unique_ptr<CRDecide> table_;
  DEComments comments_;  // the file's, put back where they stood when it is written
  struct {
    std::string file;
    std::vector<std::string> rows;
  } saved_;
  std::string fileName_;
  std::string starterName_;     // saved as given, without an ending added
  std::string unreadableFile_;  // a file that did not read whole: its first save asks
  BrowseFilter textFilter_;
  int picked_ = -1;
  bool unapplied_ = false;
};

}  // namespace oxelpad
