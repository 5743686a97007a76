#include "stencildialogs.h"

#include "templates.h"

namespace outlinepad {

using namespace platform::ui;

CStencilTemplateDlg::CStencilTemplateDlg(QWidget* parent)
    : Dialog(kTemplate, "Stencil Editor - Select a Template",
             {{Kind::Label, IDC_STATIC, "Choose the outline to start from:"},
              {Kind::DropList, kList, ""},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine}},
             parent),
      code_(kTemplateCircle) {
  OnChange(kList, [this] { code_ = TemplateCodeOf(ItemText(kList, CurSel(kList))); });
}

void CStencilTemplateDlg::OnInitDialog() {
  ResetContent(kList);
  for (const std::string& name : TemplateNames()) AddString(kList, name);
  SetCurSel(kList, FindExact(kList, "Circle"));
  code_ = kTemplateCircle;
}

CStencilVertexDlg::CStencilVertexDlg(int number, float x, float y, QWidget* parent)
    : Dialog(kTemplate, "Stencil Vertex Properties",
             {{Kind::Label, IDC_STATIC, "Vertex:"},
              {Kind::Edit, kNumber, "", SameLine | ReadOnly},
              {Kind::Label, IDC_STATIC, "X Coordinate [left-right]:"},
              {Kind::Edit, kX, "", SameLine},
              {Kind::Label, IDC_STATIC, "Y Coordinate [up-down]:"},
              {Kind::Edit, kY, "", SameLine},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine}},
             parent),
      number_(number),
      x_(x),
      y_(y) {
  BindInt(kNumber, number_);
  BindFloat(kX, x_, kMinCoordinate, kMaxCoordinate);
  BindFloat(kY, y_, kMinCoordinate, kMaxCoordinate);
}

}  // namespace outlinepad
