// oxelpad: edits one OXEL statement file row by row.
#include <QApplication>

#include "common/browsechooser.h"
#include "oxelpad.h"
#include "platform/ui/seams.h"

namespace {

// Files to open are chosen in the system's file browser with its preview; Save As keeps the
// desktop's own save dialog.
class OpenWithBrowser : public platform::ui::FileChooser {
 public:
  std::optional<std::string> Choose(QWidget* parent, const platform::ui::FileRequest& request) override {
    if (request.mode == platform::ui::FileRequest::Mode::Open) return browser_.Choose(parent, request);
    return previous_->Choose(parent, request);
  }

 private:
  platform::ui::FileChooser* previous_ = platform::ui::CurrentSeams().files;
  common::BrowseChooser browser_{previous_};
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  OpenWithBrowser chooser;
  platform::ui::ScopedSeams seams(platform::ui::Seams{nullptr, &chooser, nullptr, nullptr});
  return oxelpad::Run(std::vector<std::string>(argv + 1, argv + argc));
}
