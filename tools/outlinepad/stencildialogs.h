// The editor's two dialogs: the template choice for a new shape (142) and the vertex properties
// (134).
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace outlinepad {

// "Stencil Editor - Select a Template": a sorted drop-down list of the template names, "Circle"
// selected when it opens. Code() is the chosen entry's template code.
class CStencilTemplateDlg : public platform::ui::Dialog {
 public:
  enum : int { kTemplate = 142, kList = 1002 };
  explicit CStencilTemplateDlg(QWidget* parent = nullptr);
  int Code() const { return code_; }

 protected:
  void OnInitDialog() override;

 private:
  int code_;
};

// "Stencil Vertex Properties": the vertex's number (read-only) and its x and y, each from -4 to 4.
class CStencilVertexDlg : public platform::ui::Dialog {
 public:
  enum : int { kTemplate = 134, kX = 1000, kY = 1001, kNumber = 1002 };
  static constexpr float kMinCoordinate = -4.0f;
  static constexpr float kMaxCoordinate = 4.0f;
  CStencilVertexDlg(int number, float x, float y, QWidget* parent = nullptr);
  float X() const { return x_; }
  float Y() const { return y_; }

 private:
  int number_;
  float x_, y_;
};

}  // namespace outlinepad
