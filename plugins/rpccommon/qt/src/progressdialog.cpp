#include "rpccommon/progressdialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>

#include "platform/ui/dialog.h"

namespace {

constexpr std::chrono::milliseconds kPumpInterval{16};

}  // namespace

class RPCProgressDialog::Form : public platform::ui::Dialog {
 public:
  Form(RPCProgressDialog& owner, const char* caption)
      : Dialog(RPC_PROGRESS_TEMPLATE, caption ? caption : "", Rows()), owner(owner) {}

 protected:
  void OnCancel() override { owner.Cancel(); }

 private:
  static std::vector<platform::ui::Row> Rows() {
    using platform::ui::Kind;
    return {
        {Kind::Edit, RPC_PROGRESS_TEXT, "", platform::ui::ReadOnly},
        {Kind::Custom, RPC_PROGRESS_BAR, "", 0,
         [](QWidget* parent) {
           auto* bar = new QProgressBar(parent);
           bar->setRange(0, 100);
           bar->setValue(0);
           return static_cast<QWidget*>(bar);
         }},
        {Kind::Button, platform::ui::IDCANCEL, "Cancel"},
    };
  }

  RPCProgressDialog& owner;
};

RPCProgressDialog::RPCProgressDialog(const char* caption) : form(std::make_unique<Form>(*this, caption)) {
  form->SetLimit(RPC_PROGRESS_TEXT, kMaxText);
  // Nothing else of the program takes input while the conversion runs.
  form->setWindowModality(Qt::ApplicationModal);
  form->resize(300, 80);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    form->move(area.width() / 2 - 200, area.height() / 2 - 50);
  }
  form->Open();
}

RPCProgressDialog::~RPCProgressDialog() = default;

platform::ui::Dialog& RPCProgressDialog::Window() { return *form; }

void RPCProgressDialog::Pump() {
  const auto now = std::chrono::steady_clock::now();
  if (pumped && now - lastPump < kPumpInterval) return;
  pumped = true;
  lastPump = now;
  QCoreApplication::processEvents();
}

void RPCProgressDialog::ShowText(const std::string& text) { form->SetText(RPC_PROGRESS_TEXT, text); }

void RPCProgressDialog::ShowPosition(int position) {
  if (auto* bar = qobject_cast<QProgressBar*>(form->Control(RPC_PROGRESS_BAR))) bar->setValue(position);
}

void RPCProgressDialog::Close() {
  if (form->IsOpen()) form->EndDialog(platform::ui::IDCANCEL);
}

void RPCQtReporter::ShowMessage(const char* caption, const char* text) {
  RPCHookReporter().ShowMessage(caption, text);
}

std::unique_ptr<RPCProgress> RPCQtReporter::OpenProgress(const char* caption) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return std::make_unique<RPCProgressDialog>(caption);
}

RPCReporter& RPCHostReporter() {
  static RPCQtReporter reporter;
  return reporter;
}
