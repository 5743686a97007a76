/*
 * Turns a list of rows into Qt widgets on a host and gives access to them by control id. BuildRows
 * makes the widgets, groups the radios and adopts each control, which files it under its id and
 * connects its signals to handlers looked up when a signal arrives. The setters that change text,
 * checks, lists and sliders block the control's signals, so a program's own change does not run
 * its change handler. The Bind calls store pairs of closures, one to show a variable and one to
 * read it back, and UpdateData runs them in the order they were bound. A reading that fails goes
 * to Refuse, which shows the reason and puts the focus on the control.
 */
#include "platform/ui/controlset.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <charconv>
#include <cstdio>

#include "platform/ui/seams.h"

namespace platform::ui {

namespace {

// The length is passed along because a string_view need not end in a zero byte. Text is UTF-8 on
// the std::string side and UTF-16 inside Qt.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
std::string S(const QString& text) { return text.toStdString(); }

// Takes off spaces and tabs; a line break stays and makes the number parsers refuse the text.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole number with an optional sign and blanks around it; nothing for anything else.
template <class T>
std::optional<T> ParseWhole(std::string_view text) {
  text = Trimmed(text);
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The parse must use up the whole text: " +7 " gives 7, while "12a" stops at the "a" and "1.5"
  // at the point, so both give nothing. A number too large for T comes back as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Works like ParseWhole but for fractions and exponents: "1e3" gives 1000. std::from_chars ignores
// the locale, so the decimal sign is a point and "1,5" is refused.
std::optional<double> ParseNumber(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// digits counts significant digits, not decimals. QString::number writes a point whatever the
// locale, and may write an exponent; ParseNumber reads both forms.
std::string NumberText(double value, int digits) { return S(QString::number(value, 'g', digits)); }

// Without limits the message leaves out the range, which would otherwise quote the bounds of the
// integer type at the user.
std::string WholeRangeMessage(long long min, long long max, bool limited) {
  if (!limited) return "Please enter a whole number.";
  return "Please enter a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ".";
}

std::string NumberRangeMessage(double min, double max, int digits, bool limited) {
  if (!limited) return "Please enter a number.";
  return "Please enter a number from " + NumberText(min, digits) + " to " + NumberText(max, digits) + ".";
}

// A label's text names files, worlds and items, which may hold markup: it is shown as written,
// never read as rich text.
QLabel* PlainLabel(const std::string& text, QWidget* host) {
  auto* label = new QLabel(Q(text), host);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Makes the widget for a row as a child of host, which therefore owns it. Flags that belong to one
// kind of control are applied here; Disabled and Hidden suit any kind and are left to BuildRows.
QWidget* MakeControl(const Row& row, QWidget* host) {
  switch (row.kind) {
    case Kind::Label: {
      QLabel* label = PlainLabel(row.text, host);
      label->setWordWrap(true);
      return label;
    }
    case Kind::Edit: {
      auto* edit = new QLineEdit(Q(row.text), host);
      if (row.flags & ReadOnly) edit->setReadOnly(true);
      if (row.flags & Password) edit->setEchoMode(QLineEdit::Password);
      return edit;
    }
    case Kind::MultiEdit: {
      auto* edit = new QPlainTextEdit(Q(row.text), host);
      if (row.flags & ReadOnly) edit->setReadOnly(true);
      return edit;
    }
    case Kind::Check: return new QCheckBox(Q(row.text), host);
    case Kind::Radio: return new QRadioButton(Q(row.text), host);
    case Kind::Button: {
      auto* button = new QPushButton(Q(row.text), host);
      // In a dialog Qt makes push buttons auto-default, so Enter could press whichever one has the
      // focus. Turning that off leaves Enter to the button flagged Default.
      button->setAutoDefault(false);
      if (row.flags & Default) button->setDefault(true);
      return button;
    }
    case Kind::List: {
      auto* list = new QListWidget(host);
      // Splitting an empty string gives one empty piece, so without the check a list with no text
      // would start with a blank line. "a\nb" gives two lines.
      if (!row.text.empty()) list->addItems(Q(row.text).split('\n'));
      return list;
    }
    case Kind::Combo:
    case Kind::DropList: {
      auto* combo = new QComboBox(host);
      combo->setEditable(row.kind == Kind::Combo);
      if (!row.text.empty()) combo->addItems(Q(row.text).split('\n'));
      // Qt selects the first item added to an empty combo box; this puts it back to no selection
      // until the program or the user picks one.
      combo->setCurrentIndex(-1);
      return combo;
    }
    case Kind::Slider: {
      auto* slider = new QSlider(Qt::Horizontal, host);
      // Qt's own default maximum is 99, so the range has to be set to reach 100.
      slider->setRange(0, 100);
      return slider;
    }
    case Kind::Group: return new QGroupBox(Q(row.text), host);
    case Kind::Picture: return PlainLabel({}, host);
    // A Custom row without a make function still gets an empty widget, since BuildRows goes on to
    // use the result.
    case Kind::Custom: return row.make ? row.make(host) : new QWidget(host);
  }
  return new QWidget(host);
}

}  // namespace

// Gives null for an id that has no control. The accessors below rely on qobject_cast passing null
// through, so an unknown id reads as empty, zero or -1 and a setter does nothing.
QWidget* ControlSet::Control(int id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

// The first matching type decides. QAbstractButton covers push buttons, check boxes and radios; a
// list, a slider or a missing control gives an empty string.
std::string ControlSet::Text(int id) const {
  QWidget* c = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(c)) return S(edit->text());
  if (auto* edit = qobject_cast<QPlainTextEdit*>(c)) return S(edit->toPlainText());
  if (auto* label = qobject_cast<QLabel*>(c)) return S(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(c)) return S(button->text());
  if (auto* combo = qobject_cast<QComboBox*>(c)) return S(combo->currentText());
  if (auto* group = qobject_cast<QGroupBox*>(c)) return S(group->title());
  return {};
}

void ControlSet::SetText(int id, std::string_view text) {
  QWidget* c = Control(id);
  if (!c) return;
  QSignalBlocker quiet(c);
  if (auto* edit = qobject_cast<QLineEdit*>(c)) edit->setText(Q(text));
  else if (auto* edit = qobject_cast<QPlainTextEdit*>(c)) edit->setPlainText(Q(text));
  else if (auto* label = qobject_cast<QLabel*>(c)) label->setText(Q(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(c)) button->setText(Q(text));
  else if (auto* combo = qobject_cast<QComboBox*>(c)) {
    // An editable combo box takes any text. One without an edit can show only its own items, so
    // text that is not among them makes findText return -1 and clears the selection.
    if (combo->isEditable()) combo->setEditText(Q(text));
    else combo->setCurrentIndex(combo->findText(Q(text)));
  } else if (auto* group = qobject_cast<QGroupBox*>(c)) group->setTitle(Q(text));
}

bool ControlSet::IsChecked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(Control(id));
  return button && button->isChecked();
}

void ControlSet::SetChecked(int id, bool on) {
  auto* button = qobject_cast<QAbstractButton*>(Control(id));
  if (!button) return;
  QSignalBlocker quiet(button);
  auto group = radioGroups_.find(id);
  // Qt ignores an attempt to uncheck the checked button of an exclusive group, so this case needs
  // the group's rule lifted for a moment.
  if (!on && group != radioGroups_.end() && button->isChecked()) {
    // An exclusive group keeps one radio on; unchecking the checked one empties the group.
    group->second->setExclusive(false);
    button->setChecked(false);
    // Exclusiveness must come back before returning, or later clicks could leave several radios of
    // the group on.
    group->second->setExclusive(true);
    return;
  }
  button->setChecked(on);
}

bool ControlSet::IsEnabled(int id) const {
  QWidget* c = Control(id);
  return c && c->isEnabled();
}

void ControlSet::Enable(int id, bool on) {
  if (QWidget* c = Control(id)) c->setEnabled(on);
}

bool ControlSet::IsShown(int id) const {
  QWidget* c = Control(id);
  // isHidden tells whether the control itself was hidden; isVisible would be false for every
  // control until the window is on screen.
  return c && !c->isHidden();
}

void ControlSet::Show(int id, bool on) {
  if (QWidget* c = Control(id)) c->setVisible(on);
}

void ControlSet::SetReadOnly(int id, bool on) {
  QWidget* c = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(c)) edit->setReadOnly(on);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(c)) edit->setReadOnly(on);
}

void ControlSet::SetLimit(int id, int maxChars) {
  // Zero or a negative limit goes back to 32767, QLineEdit's default. Only one-line edits are
  // limited here.
  if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) edit->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

void ControlSet::SetFocus(int id) {
  QWidget* c = Control(id);
  if (!c) return;
  c->setFocus(Qt::OtherFocusReason);
  // Selecting the text lets the user replace a refused entry by just typing.
  if (auto* edit = qobject_cast<QLineEdit*>(c)) edit->selectAll();
}

void ControlSet::SetPicture(int id, const QImage& picture) {
  if (auto* label = qobject_cast<QLabel*>(Control(id))) label->setPixmap(QPixmap::fromImage(picture));
}

int ControlSet::AddString(int id, std::string_view text) {
  QWidget* c = Control(id);
  // QSignalBlocker accepts a null pointer, so a missing id needs no check of its own and falls
  // through to -1.
  QSignalBlocker quiet(c);
  if (auto* list = qobject_cast<QListWidget*>(c)) {
    list->addItem(Q(text));
    return list->count() - 1;
  }
  if (auto* combo = qobject_cast<QComboBox*>(c)) {
    // Adding to an empty combo box would select the new item. Restoring the index from before
    // keeps -1 as -1, and any other choice as it was.
    int keep = combo->currentIndex();
    combo->addItem(Q(text));
    combo->setCurrentIndex(keep);
    return combo->count() - 1;
  }
  return -1;
}

void ControlSet::ResetContent(int id) {
  QWidget* c = Control(id);
  QSignalBlocker quiet(c);
  if (auto* list = qobject_cast<QListWidget*>(c)) list->clear();
  if (auto* combo = qobject_cast<QComboBox*>(c)) combo->clear();
}

int ControlSet::Count(int id) const {
  QWidget* c = Control(id);
  if (auto* list = qobject_cast<QListWidget*>(c)) return list->count();
  if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->count();
  return 0;
}

int ControlSet::CurSel(int id) const {
  QWidget* c = Control(id);
  if (auto* list = qobject_cast<QListWidget*>(c)) return list->currentRow();
  if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->currentIndex();
  return -1;
}

void ControlSet::SetCurSel(int id, int index) {
  QWidget* c = Control(id);
  QSignalBlocker quiet(c);
  if (auto* list = qobject_cast<QListWidget*>(c)) {
    // An index outside the rows means no selection: with 3 rows, index 3 becomes -1.
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
    // The current row and the selection are separate things in a Qt list, so the highlight is
    // cleared as well.
    if (index < 0 || index >= list->count()) list->clearSelection();
  }
  if (auto* combo = qobject_cast<QComboBox*>(c)) combo->setCurrentIndex(index < combo->count() ? index : -1);
}

std::string ControlSet::ItemText(int id, int index) const {
  QWidget* c = Control(id);
  if (auto* list = qobject_cast<QListWidget*>(c)) {
    // item returns null for an index out of range, which gives an empty string here.
    QListWidgetItem* item = list->item(index);
    return item ? S(item->text()) : std::string();
  }
  if (auto* combo = qobject_cast<QComboBox*>(c)) return index >= 0 && index < combo->count() ? S(combo->itemText(index)) : std::string();
  return {};
}

// Compares whole texts, with case, from the top; among duplicates the lowest index wins, and -1
// means no match.
int ControlSet::FindExact(int id, std::string_view text) const {
  for (int i = 0, n = Count(id); i < n; ++i)
    if (ItemText(id, i) == text) return i;
  return -1;
}

void ControlSet::SetRange(int id, int min, int max) {
  auto* slider = qobject_cast<QSlider*>(Control(id));
  if (!slider) return;
  QSignalBlocker quiet(slider);
  // Qt moves the current value into the new range, so set the range before the position: with the
  // range still 0 to 100, SetPos to 150 leaves the slider at 100.
  slider->setRange(min, max);
}

int ControlSet::Pos(int id) const {
  auto* slider = qobject_cast<QSlider*>(Control(id));
  return slider ? slider->value() : 0;
}

void ControlSet::SetPos(int id, int pos) {
  auto* slider = qobject_cast<QSlider*>(Control(id));
  if (!slider) return;
  QSignalBlocker quiet(slider);
  slider->setValue(pos);
}

// A second handler for the same id replaces the first. As handlers are looked up when the event
// comes, they may be set before or after the rows are built.
void ControlSet::OnCommand(int id, Handler handler) { commands_[id] = std::move(handler); }
void ControlSet::OnChange(int id, Handler handler) { changes_[id] = std::move(handler); }
void ControlSet::OnDoubleClick(int id, Handler handler) { doubleClicks_[id] = std::move(handler); }

bool ControlSet::HasCommand(int id) const { return commands_.contains(id); }

// An id without a handler, or with an empty one, is passed over quietly.
void ControlSet::Run(std::map<int, Handler>& handlers, int id) {
  auto found = handlers.find(id);
  if (found == handlers.end() || !found->second) return;
  Handler handler = found->second;  // a handler may replace itself while it runs
  handler();
}

void ControlSet::Connect(int id, QWidget* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    // A command handler set for a standard id takes the place of OnStandardButton, which then does
    // not run; a handler for IDOK has to do whatever OK should do. The clicked signal comes from a
    // press, not from setChecked.
    QObject::connect(button, &QAbstractButton::clicked, control, [this, id] {
      if (commands_.contains(id)) Run(commands_, id);
      else if (id == IDOK || id == IDCANCEL || id == ID_HELP || id == ID_APPLY_NOW ||
               id == ID_WIZBACK || id == ID_WIZNEXT || id == ID_WIZFINISH)
        OnStandardButton(id);
    });
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // The control is also the connection's context object, so the connection ends when the control
    // is destroyed.
    QObject::connect(edit, &QLineEdit::textChanged, control, [this, id] { Run(changes_, id); });
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, control, [this, id] { Run(changes_, id); });
  } else if (auto* list = qobject_cast<QListWidget*>(control)) {
    QObject::connect(list, &QListWidget::currentRowChanged, control, [this, id] { Run(changes_, id); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, control, [this, id] { Run(doubleClicks_, id); });
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    QObject::connect(combo, &QComboBox::currentIndexChanged, control, [this, id] { Run(changes_, id); });
  } else if (auto* slider = qobject_cast<QSlider*>(control)) {
    QObject::connect(slider, &QSlider::valueChanged, control, [this, id] { Run(changes_, id); });
  }
}

void ControlSet::Adopt(int id, QWidget* control) {
  // Static controls share one id, so they are neither named nor filed and cannot be looked up. If
  // two rows share another id, the later one is found by it.
  if (id != IDC_STATIC) {
    control->setObjectName(QString::number(id));
    controls_[id] = control;
  }
  Connect(id, control);
}

// Expects a host without a layout, since the column becomes its layout. Controls must exist before
// calls that act on them, such as SetText or a BindText with a limit.
void ControlSet::BuildRows(QWidget* host, std::span<const Row> rows) {
  host_ = host;
  auto* column = new QVBoxLayout(host);
  QHBoxLayout* line = nullptr;
  QButtonGroup* group = nullptr;
  Kind previous = Kind::Label;
  bool first = true;
  for (const Row& row : rows) {
    // The first row opens a line even when flagged SameLine, as there is none to join yet.
    if (!line || !(row.flags & SameLine)) {
      line = new QHBoxLayout;
      column->addLayout(line);
    }
    QWidget* control = MakeControl(row, host);
    line->addWidget(control);
    if (row.kind == Kind::Radio) {
      // Any other kind of row between radios ends the group. Radio, Radio, Label, Radio makes two
      // groups: the first two radios, then the last alone.
      if (!group || first || previous != Kind::Radio || (row.flags & NewGroup)) group = new QButtonGroup(host);
      // The button's number in its group is the group's size before it joins, so radios count 0,
      // 1, 2 from the first. BindRadio stores this number.
      group->addButton(static_cast<QAbstractButton*>(control), group->buttons().size());
      if (row.id != IDC_STATIC) radioGroups_[row.id] = group;
    }
    if (row.flags & Disabled) control->setEnabled(false);
    // Hiding a control explicitly before the window shows keeps it hidden when its parent appears.
    if (row.flags & Hidden) control->setVisible(false);
    Adopt(row.id, control);
    previous = row.kind;
    first = false;
  }
  // The stretch takes the spare height, so the rows stay together at the top.
  column->addStretch(1);
}

std::string ControlSet::MessageTitle() const { return host_ ? S(host_->window()->windowTitle()) : std::string(); }

void ControlSet::Refuse(int id, const std::string& why) {
  // The box comes first and the focus after it, because the box takes the focus while it is open.
  // Before the rows are built there is no host, and the default owner is used.
  MessageBox(host_ ? host_->window() : nullptr, why, MessageTitle(), MB_OK | MB_ICONEXCLAMATION);
  SetFocus(id);
}

// Both closures keep a reference to value, so the variable must live as long as UpdateData may be
// called. The other Bind calls work the same way.
void ControlSet::BindInt(int id, int& value, int min, int max) {
  bool limited = min != INT_MIN || max != INT_MAX;
  bindings_.push_back({id, [this, id, &value] { SetText(id, std::to_string(value)); },
                       [this, id, &value, min, max, limited](std::string& why) {
                         // Reading as long long lets a number beyond int be refused here instead
                         // of being cut down: "3000000000" parses but exceeds INT_MAX.
                         auto read = ParseWhole<long long>(Text(id));
                         if (!read || *read < INT_MIN || *read > INT_MAX) {
                           why = WholeRangeMessage(min, max, limited);
                           return false;
                         }
                         // With 1 to 10 as limits, "12" gets "Please enter a whole number from 1
                         // to 10." and value keeps what it had.
                         if (*read < min || *read > max) {
                           why = WholeRangeMessage(min, max, true);
                           return false;
                         }
                         value = static_cast<int>(*read);
                         return true;
                       }});
}

void ControlSet::BindUnsigned(int id, unsigned& value, unsigned min, unsigned max) {
  bool limited = min != 0 || max != UINT_MAX;
  bindings_.push_back({id, [this, id, &value] { SetText(id, std::to_string(value)); },
                       [this, id, &value, min, max, limited](std::string& why) {
                         // The signed, wider type lets "-1" be seen as negative and refused,
                         // rather than wrapping to a large unsigned number.
                         auto read = ParseWhole<long long>(Text(id));
                         if (!read || *read < 0 || *read > UINT_MAX) {
                           why = WholeRangeMessage(min, max, limited);
                           return false;
                         }
                         if (*read < min || *read > max) {
                           why = WholeRangeMessage(min, max, true);
                           return false;
                         }
                         value = static_cast<unsigned>(*read);
                         return true;
                       }});
}

namespace {
// Shared by the float and double bindings. The checks are done in double, and value is written
// only after they pass.
template <class T>
bool ReadNumber(std::string_view text, T& value, double min, double max, bool limited, int digits,
                std::string& why) {
  auto read = ParseNumber(text);
  if (!read) {
    why = NumberRangeMessage(min, max, digits, limited);
    return false;
  }
  if (limited && (*read < min || *read > max)) {
    why = NumberRangeMessage(min, max, digits, true);
    return false;
  }
  value = static_cast<T>(*read);
  return true;
}
// Fewer digits than the types can hold hide rounding noise: 0.1f shows as "0.1", where 15 digits
// would show 0.100000001490116.
constexpr int kFloatDigits = 6;
constexpr int kDoubleDigits = 15;
}  // namespace

void ControlSet::BindFloat(int id, float& value, float min, float max) {
  bindings_.push_back({id, [this, id, &value] { SetText(id, NumberText(value, kFloatDigits)); },
                       [this, id, &value, min, max](std::string& why) {
                         return ReadNumber(Text(id), value, min, max, true, kFloatDigits, why);
                       }});
}

void ControlSet::BindFloat(int id, float& value) {
  bindings_.push_back({id, [this, id, &value] { SetText(id, NumberText(value, kFloatDigits)); },
                       [this, id, &value](std::string& why) {
                         // The two zeros are not used as limits, because limited is false.
                         return ReadNumber(Text(id), value, 0, 0, false, kFloatDigits, why);
                       }});
}

void ControlSet::BindDouble(int id, double& value, double min, double max) {
  bindings_.push_back({id, [this, id, &value] { SetText(id, NumberText(value, kDoubleDigits)); },
                       [this, id, &value, min, max](std::string& why) {
                         return ReadNumber(Text(id), value, min, max, true, kDoubleDigits, why);
                       }});
}

void ControlSet::BindText(int id, std::string& value, int maxChars) {
  // This limit needs the control to exist already, and it acts on one-line edits; the check on
  // reading covers the other controls too.
  if (maxChars > 0) SetLimit(id, maxChars);
  bindings_.push_back({id, [this, id, &value] { SetText(id, value); },
                       [this, id, &value, maxChars](std::string& why) {
                         std::string text = Text(id);
                         // Counts UTF-16 units, as QLineEdit's own limit does, not bytes: "é"
                         // takes two bytes in UTF-8 but counts as one.
                         if (maxChars > 0 && Q(text).size() > maxChars) {
                           why = "Please enter no more than " + std::to_string(maxChars) + " characters.";
                           return false;
                         }
                         value = std::move(text);
                         return true;
                       }});
}

void ControlSet::BindCheck(int id, int& value) {
  bindings_.push_back({id, [this, id, &value] { SetChecked(id, value != 0); },
                       [this, id, &value](std::string&) {
                         // Any nonzero value shows as checked but comes back as 1, so 5 becomes 1
                         // after a save.
                         value = IsChecked(id) ? 1 : 0;
                         return true;
                       }});
}

void ControlSet::BindRadio(int firstId, int& index) {
  bindings_.push_back({firstId,
                       [this, firstId, &index] {
                         auto group = radioGroups_.find(firstId);
                         if (group == radioGroups_.end()) return;
                         // A number that no radio of the group has, such as -1, gives null here,
                         // and the checked radio is then switched off through SetChecked.
                         QAbstractButton* on = group->second->button(index);
                         if (on) {
                           QSignalBlocker quiet(on);
                           on->setChecked(true);
                         } else if (QAbstractButton* checked = group->second->checkedButton()) {
                           SetChecked(checked->objectName().toInt(), false);
                         }
                       },
                       [this, firstId, &index](std::string&) {
                         auto group = radioGroups_.find(firstId);
                         // checkedId is -1 when no radio is on, the same value that shows an empty
                         // group.
                         if (group != radioGroups_.end()) index = group->second->checkedId();
                         return true;
                       }});
}

void ControlSet::BindCurSel(int id, int& index) {
  bindings_.push_back({id, [this, id, &index] { SetCurSel(id, index); },
                       [this, id, &index](std::string&) {
                         // An index outside the list shows as no selection and is therefore read
                         // back as -1.
                         index = CurSel(id);
                         return true;
                       }});
}

void ControlSet::BindSlider(int id, int& pos) {
  bindings_.push_back({id, [this, id, &pos] { SetPos(id, pos); },
                       [this, id, &pos](std::string&) {
                         pos = Pos(id);
                         return true;
                       }});
}

// With save false the variables go to the controls and the result is true. With save true the
// controls are read until one refuses; variables bound before that one already hold their new
// values, those after it are untouched.
bool ControlSet::UpdateData(bool save) {
  for (const Binding& binding : bindings_) {
    if (!save) {
      binding.show();
      continue;
    }
    // With keepClosed_ set, a disabled control is not read and its variable keeps its value, so
    // text the user cannot reach is not refused.
    if (keepClosed_ && !IsEnabled(binding.id)) continue;
    std::string why;
    if (!binding.read(why)) {
      Refuse(binding.id, why);
      return false;
    }
  }
  return true;
}

}  // namespace platform::ui
