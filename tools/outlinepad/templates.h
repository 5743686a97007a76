// The stencil templates a new shape starts from, by the code the template dialog gives.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace outlinepad {

struct StencilPoint {
  float x = 0, y = 0;
  bool operator==(const StencilPoint&) const = default;
};

enum TemplateCode : int {
  kTemplateBlank = 0,
  kTemplateSquare = 1,
  kTemplateStar = 2,
  kTemplateLeaf = 3,  // named, but has no outline: a blank stencil
  kTemplateCircle = 4,
  kTemplateEllipse = 5,
  kTemplateRectangle = 6,
  kTemplateTriangle = 7,
  kTemplateSemiCircle = 8,
};

// The code of a template's name as the dialog lists it; 0 for any other text.
int TemplateCodeOf(const std::string& name);
// The template's seed vertices in order; empty for a code without an outline.
std::span<const StencilPoint> TemplateOutline(int code);
// The names the dialog lists, sorted.
std::vector<std::string> TemplateNames();

}  // namespace outlinepad
