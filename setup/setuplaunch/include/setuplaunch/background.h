// The window that covers the screen while the installer runs: a dark blue fill with the header in
// large italic text and the footer along the bottom.
#pragma once

#include <QWidget>
#include <string>

namespace setup {

class BackgroundWindow : public QWidget {
 public:
  BackgroundWindow(const std::string& title, std::string header, std::string footer);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString header_;
  QString footer_;
};

}  // namespace setup
