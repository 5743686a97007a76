// Dialog 135, "Triangle properties": one triangle of the edited mesh, its corners, texture
// coordinates, colour and texture. The vertex ids are shown only: they tie the corner to the
// mesh's other triangles.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CRAVBaseTriangle;

class CRTriangleDialog : public platform::ui::Dialog {
 public:
  // triangle must carry a surface record; OK writes the values back into it.
  explicit CRTriangleDialog(CRAVBaseTriangle& triangle, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  CRAVBaseTriangle& triangle_;
  float corners_[9] = {};
  float coordinates_[6] = {};
  int red_ = 0, green_ = 0, blue_ = 0;
  int parameterised_ = 0, useColour_ = 0;
  std::string ids_[3];
  std::string texture_;
};
