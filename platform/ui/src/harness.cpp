/*
 * Lets code stand in for the user of a dialog. ScriptedRuns installs a modal hook; BeforeModal
 * queues a call that the modal run's own event loop picks up, and Drive then hands the window to
 * the next script through a Driver. The Driver finds controls by id and reports false when it
 * can't act on one. The scripted prompter and choosers record what they were asked and answer from
 * queues. The hook and the timer switch are shared by the whole process, so ScriptedRuns puts the
 * former values back when it ends.
 */
#include "platform/ui/harness.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <cstdlib>
#include <utility>

#include "modalhook.h"

namespace platform::ui {

namespace detail {

namespace {
ModalHook& Hook() {
  static ModalHook hook;
  return hook;
}
bool g_timersByHand = false;
}  // namespace

ModalHook SetModalHook(ModalHook hook) {
  ModalHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

void BeforeModal(QDialog& window) {
  if (!Hook()) return;
  // The queued call keeps its own copy, so replacing the hook in the meantime does not change
  // which one this run gets.
  ModalHook hook = Hook();
  // With the window as context, Qt drops the call if the window is destroyed before the event loop
  // reaches it.
  QTimer::singleShot(0, &window, [hook, &window] { hook(window); });
}

bool SetTimersStepByHand(bool byHand) { return std::exchange(g_timersByHand, byHand); }

bool TimersStepByHand() { return g_timersByHand; }

}  // namespace detail

QApplication& OffscreenApplication() {
  // QApplication keeps referring to argc and argv after its constructor returns, so they are
  // static.
  static int argc = 1;
  static char name[] = "talvo-dialogs";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Must precede the construction of QApplication, which reads the variable; the final 0 keeps a
    // platform the environment already names.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Polls with a zero-interval timer, once per pass of the event loop, until a modal window is
// visible, then calls look a single time.
void OnceModalShown(std::function<void(QWidget&)> look) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, look = std::move(look)] {
    QWidget* window = QApplication::activeModalWidget();
    if (!window || !window->isVisible()) return;
    // Stopped before look runs, since look may start an event loop of its own in which the timer
    // would fire again. Deletion is deferred because the running lambda, and look inside it,
    // belong to the timer's connection.
    timer->stop();
    timer->deleteLater();
    look(*window);
  });
  timer->start(0);
}

bool DrawnAsRichText(const QLabel& label) {
  // AutoText leaves the decision to Qt, so Qt's own guess is asked: "<b>x</b>" counts as rich
  // text, "a < b" does not.
  return label.textFormat() == Qt::RichText ||
         (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

// Driver

std::string Driver::Title() const { return window_.windowTitle().toStdString(); }

bool Driver::IsOpen() const { return window_.isVisible(); }

// On a sheet the page on show comes first, so an id held by both the page and the sheet means the
// page's control. The result is null for a window that is no ControlSet; Find then looks for a
// child whose object name is the id in decimal.
ControlSet* Driver::SetOf(int id) const {
  if (PropertySheet* sheet = AsSheet()) {
    if (PropertyPage* page = sheet->ActivePage(); page && page->Has(id)) return page;
    return sheet;
  }
  return dynamic_cast<ControlSet*>(&window_);
}

QWidget* Driver::Find(int id) const {
  if (ControlSet* set = SetOf(id)) return set->Control(id);
  return window_.findChild<QWidget*>(QString::number(id));
}

namespace {
// isHidden tells of the control's own state, so one inside a hidden parent still passes, while
// isEnabled is false under a disabled parent too.
bool Usable(QWidget* control) { return control && control->isEnabled() && !control->isHidden(); }
}  // namespace

bool Driver::Type(int id, std::string_view text) {
  QWidget* c = Find(id);
  if (!Usable(c)) return false;
  QString value = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  if (auto* edit = qobject_cast<QLineEdit*>(c)) {
    if (edit->isReadOnly()) return false;
    // insert replaces the selection, so selecting everything makes the new text take the place of
    // the old.
    edit->selectAll();
    edit->insert(value);  // as typed: the edit's limit applies
    return true;
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(c)) {
    if (edit->isReadOnly()) return false;
    edit->setPlainText(value);
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->isEditable()) {
    combo->setEditText(value);
    return true;
  }
  return false;
}

bool Driver::Click(int id) {
  auto* button = qobject_cast<QAbstractButton*>(Find(id));
  if (!Usable(button)) return false;
  button->click();
  return true;
}

bool Driver::Select(int id, int index) {
  QWidget* c = Find(id);
  if (!Usable(c)) return false;
  if (auto* list = qobject_cast<QListWidget*>(c); list && index >= 0 && index < list->count()) {
    list->setCurrentRow(index);
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(c); combo && index >= 0 && index < combo->count()) {
    combo->setCurrentIndex(index);
    return true;
  }
  return false;
}

bool Driver::DoubleClick(int id, int index) {
  auto* list = qobject_cast<QListWidget*>(Find(id));
  if (!Usable(list) || !list->item(index)) return false;
  list->setCurrentRow(index);
  // Emitted directly because no mouse event is sent; the row is made current first, so handlers
  // that read the selection see the item.
  Q_EMIT list->itemDoubleClicked(list->item(index));
  return true;
}

bool Driver::Slide(int id, int pos) {
  auto* slider = qobject_cast<QSlider*>(Find(id));
  if (!Usable(slider)) return false;
  // Qt clamps the value: 150 on a slider from 0 to 100 sets 100, and the method still returns
  // true.
  slider->setValue(pos);
  return true;
}

bool Driver::SelectPage(int index) {
  PropertySheet* sheet = AsSheet();
  auto* tabs = sheet ? sheet->findChild<QTabBar*>() : nullptr;
  if (!tabs || index < 0 || index >= tabs->count()) return false;
  tabs->setCurrentIndex(index);  // as a click on the tab: the page on show may refuse
  // Both the sheet and its tab bar must have arrived at index; a refused change returns false.
  return sheet->ActiveIndex() == index && tabs->currentIndex() == index;
}

std::string Driver::Text(int id) const {
  ControlSet* set = SetOf(id);
  return set ? set->Text(id) : std::string();
}
bool Driver::Checked(int id) const {
  ControlSet* set = SetOf(id);
  return set && set->IsChecked(id);
}
bool Driver::Enabled(int id) const { return Usable(Find(id)); }
bool Driver::Shown(int id) const {
  QWidget* c = Find(id);
  return c && !c->isHidden();
}
int Driver::CurSel(int id) const {
  ControlSet* set = SetOf(id);
  return set ? set->CurSel(id) : -1;
}
int Driver::Count(int id) const {
  ControlSet* set = SetOf(id);
  return set ? set->Count(id) : 0;
}
std::string Driver::ItemText(int id, int index) const {
  ControlSet* set = SetOf(id);
  return set ? set->ItemText(id, index) : std::string();
}

bool Driver::Tick(int timerId) {
  Dialog* dialog = AsDialog();
  // Also true when the dialog drops the tick because its timer handler is already running.
  return dialog && dialog->StepTimer(timerId);
}

// Runs what is already queued, such as a close asked for by Dialog::PostClose.
void Driver::Settle() { QCoreApplication::processEvents(); }

// Scripted runs

ScriptedRuns::ScriptedRuns() {
  // The hook captures this, so the object must stay in place until its destructor takes the hook
  // out.
  previous_ = detail::SetModalHook([this](QDialog& window) { Drive(window); });
  timersByHandBefore_ = detail::SetTimersStepByHand(true);
}

// Restores what the constructor replaced, so nested instances must end in the reverse order of
// their creation.
ScriptedRuns::~ScriptedRuns() {
  detail::SetTimersStepByHand(timersByHandBefore_);
  detail::SetModalHook(std::move(previous_));
}

ScriptedRuns& ScriptedRuns::Then(Script script) {
  scripts_.push_back(std::move(script));
  return *this;
}

void ScriptedRuns::Drive(QDialog& window) {
  Driver driver(window);
  if (scripts_.empty()) {
    unscripted_.push_back(driver.Title());
  } else {
    // Taken off the queue before it runs: the script may open another modal window, whose own
    // Drive then takes the next script.
    Script script = std::move(scripts_.front());
    scripts_.pop_front();
    script(driver);
    driver.Settle();
    // A script that closed its window is done. Otherwise the title is noted and the window is
    // cancelled below, since the modal run would wait forever.
    if (!window.isVisible()) return;
    leftOpen_.push_back(driver.Title());
  }
  // A Dialog ends through EndDialog so that its result_ and ended_ are set as well; done alone
  // would leave them as they were.
  if (Dialog* dialog = driver.AsDialog()) dialog->EndDialog(IDCANCEL);
  else window.done(IDCANCEL);
}

// Scripted seams

int ScriptedPrompter::Message(QWidget* parent, const std::string& title, const std::string& text, unsigned style) {
  shown.push_back({title, text, style, parent, {}});
  if (!answers.empty()) {
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // With no queued answer, the reply is the first button of the box: MB_YESNO gives IDYES,
  // MB_RETRYCANCEL gives IDRETRY.
  switch (style & MB_BUTTONMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

int ScriptedPrompter::Ask(QWidget* parent, const std::string& title, const std::string& text, unsigned icon,
                          const std::vector<BoxButton>& buttons) {
  shown.push_back({title, text, icon, parent, buttons});
  if (!answers.empty()) {
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  return buttons.empty() ? IDCANCEL : buttons.front().id;
}

std::optional<std::string> ScriptedFiles::Choose(QWidget*, const FileRequest& request) {
  asked.push_back(request);
  // An empty queue acts like a user who cancels the chooser.
  if (answers.empty()) return std::nullopt;
  auto answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

std::optional<uint32_t> ScriptedColours::Choose(QWidget*, uint32_t initial) {
  asked.push_back(initial);
  if (answers.empty()) return std::nullopt;
  auto answer = answers.front();
  answers.pop_front();
  return answer;
}

bool RecordingLauncher::Start(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder) {
  started.push_back({program, args, folder});
  return succeed;
}

bool RecordingLauncher::Open(const std::string& target) {
  opened.push_back(target);
  return succeed;
}

}  // namespace platform::ui
