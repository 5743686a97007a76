// The controls of one dialog or page, reached by control id: reading and setting their state,
// handlers for the user's actions, and data exchange between the controls and the owner's
// members with the checks that OK runs.
#pragma once

#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/rows.h"

class QButtonGroup;
class QImage;
class QWidget;

namespace platform::ui {

class ControlSet {
 public:
  ControlSet() = default;
  virtual ~ControlSet() = default;
  ControlSet(const ControlSet&) = delete;
  ControlSet& operator=(const ControlSet&) = delete;

  // nullptr when the set has no control of that id.
  QWidget* Control(int id) const;
  bool Has(int id) const { return Control(id) != nullptr; }

  // State. Setting a control's state never runs its handlers: they answer the user only.
  // Text is the edit's, the label's or button's caption, or a combo box's edit text.
  std::string Text(int id) const;
  void SetText(int id, std::string_view text);
  bool IsChecked(int id) const;
  void SetChecked(int id, bool on);
  bool IsEnabled(int id) const;
  void Enable(int id, bool on = true);
  bool IsShown(int id) const;
  void Show(int id, bool on = true);
  void SetReadOnly(int id, bool on = true);
  void SetLimit(int id, int maxChars);  // edits; 0 lifts the limit
  void SetFocus(int id);
  void SetPicture(int id, const QImage& picture);

  // Lists and combo boxes; indexes from 0, -1 for none.
  int AddString(int id, std::string_view text);
  void ResetContent(int id);
  int Count(int id) const;
  int CurSel(int id) const;
  void SetCurSel(int id, int index);
  std::string ItemText(int id, int index) const;
  int FindExact(int id, std::string_view text) const;

  // Sliders.
  void SetRange(int id, int min, int max);
  int Pos(int id) const;
  void SetPos(int id, int pos);

  // Handlers for the user's actions. One handler per control and action; a later one replaces it.
  // Command: a button, check box or radio is clicked. Change: an edit's text, a list's or combo
  // box's selection or a slider's position changed. DoubleClick: a list row is double-clicked.
  using Handler = std::function<void()>;
  void OnCommand(int id, Handler handler);
  void OnChange(int id, Handler handler);
  void OnDoubleClick(int id, Handler handler);

  // Data exchange. Each binding ties a control to a member of the owner. UpdateData(false) shows
  // the members in the controls; UpdateData(true) reads every bound control in binding order and
  // stops at the first value that fails its check: it then shows why, puts the focus on that
  // control and returns false, leaving the members of the failed binding and those after it as
  // they were.
  void BindInt(int id, int& value, int min = INT_MIN, int max = INT_MAX);
  void BindUnsigned(int id, unsigned& value, unsigned min = 0, unsigned max = UINT_MAX);
  void BindFloat(int id, float& value, float min, float max);
  void BindFloat(int id, float& value);  // any number
  void BindDouble(int id, double& value, double min, double max);
  void BindText(int id, std::string& value, int maxChars = 0);  // 0: no limit
  void BindCheck(int id, int& value);                          // 0 or 1; any non-zero shows checked
  void BindRadio(int firstId, int& index);  // index of the checked radio in firstId's group, -1 none
  void BindCurSel(int id, int& index);      // a list's or combo box's selected row
  void BindSlider(int id, int& pos);
  bool UpdateData(bool save);
  // From now on UpdateData(true) leaves a disabled control alone: its member keeps its value and
  // no check runs on it, so a field the user cannot change never blocks the others.
  void KeepClosedFields(bool on = true) { keepClosed_ = on; }

  // The title under which refusals are shown (the window's title by default).
  virtual std::string MessageTitle() const;

 protected:
  // Builds the rows into host (which gets a layout of its own) and registers their controls.
  void BuildRows(QWidget* host, std::span<const Row> rows);
  // Registers a control made elsewhere (a sheet's own buttons, say); its object name becomes id.
  void Adopt(int id, QWidget* control);
  QWidget* Host() const { return host_; }
  bool HasCommand(int id) const;
  // What clicking an OK, Cancel or Help button does; a command handler for the id comes first.
  virtual void OnStandardButton(int id) {}

 private:
  struct Binding {
    int id;
    std::function<void()> show;
    std::function<bool(std::string& why)> read;
  };
  void Connect(int id, QWidget* control);
  void Run(std::map<int, Handler>& handlers, int id);
  void Refuse(int id, const std::string& why);

  QWidget* host_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::map<int, QButtonGroup*> radioGroups_;  // by the id of each member radio
  std::map<int, Handler> commands_;
  std::map<int, Handler> changes_;
  std::map<int, Handler> doubleClicks_;
  std::vector<Binding> bindings_;
  bool keepClosed_ = false;
};

}  // namespace platform::ui
