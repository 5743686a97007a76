/*
 * Turns a template's name from the dialog into a code, and that code into the seed vertices a new
 * stencil starts with. The two lookups chain: text that matches no name becomes kTemplateBlank,
 * which has no outline, so unknown text ends in an empty span rather than an error. The outlines
 * are constant tables, and the names offered to the dialog are kept apart from the string-table
 * names they are matched against.
 */
#include "templates.h"

#include <algorithm>
#include <array>

#include "stringtable.h"

namespace outlinepad {

namespace {

constexpr StencilPoint kSquare[] = {{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}};
constexpr StencilPoint kRectangle[] = {{1, -0.5f}, {1, 0.5f}, {-1, 0.5f}, {-1, -0.5f}};
constexpr StencilPoint kTriangle[] = {{1, 0}, {-1, -1}, {-1, 1}};
constexpr StencilPoint kCircle[] = {{1.08f, -1.08f}, {1.4f, -0.6f},  {1.5f, 0},      {1.4f, 0.6f},
                                    {1.08f, 1.08f},  {0.6f, 1.4f},   {0, 1.5f},      {-0.6f, 1.4f},
                                    {-1.08f, 1.08f}, {-1.4f, 0.6f},  {-1.5f, 0},     {-1.4f, -0.6f},
                                    {-1.08f, -1.08f}, {-0.6f, -1.4f}, {0, -1.5f},    {0.6f, -1.4f}};
constexpr StencilPoint kEllipse[] = {{1.5f, 0},       {1.42f, 0.3f},  {1.08f, 0.7f},  {0.6f, 0.95f},
                                     {0, 1},          {-0.6f, 0.95f}, {-1.08f, 0.7f}, {-1.42f, 0.4f},
                                     {-1.5f, 0},      {-1.42f, -0.4f}, {-1.08f, -0.7f}, {-0.6f, -0.95f},
                                     {0, -1},         {0.6f, -0.95f}, {1.08f, -0.7f}, {1.4f, -0.42f}};
// The flat side has no vertices of its own: it lies between the last point (-1.5, 0) and the first
// (1.5, 0).
constexpr StencilPoint kSemiCircle[] = {{1.5f, 0},    {1.4f, 0.6f},  {1.08f, 1.08f}, {0.6f, 1.4f}, {0, 1.5f},
                                        {-0.6f, 1.4f}, {-1.08f, 1.08f}, {-1.4f, 0.6f}, {-1.5f, 0}};
constexpr StencilPoint kStar[] = {{1, -1},     {0.75f, -0.3f}, {1.5f, 0},      {0.75f, 0.3f},
                                  {1, 1},      {0.3f, 0.7f},   {0, 1.5f},      {-0.3f, 0.7f},
                                  {-1, 1},     {-0.75f, 0.3f}, {-1.5f, 0},     {-0.75f, -0.3f},
                                  {-1.1f, -1.1f}, {-0.3f, -0.7f}, {0, -1.5f},  {0.3f, -0.75f}};

struct Named {
  int stringId;
  int code;
};
// The string-table names the dialog's entry is compared with.
constexpr std::array<Named, 9> kNames = {{{kStrBlank, kTemplateBlank},
                                          {kStrSquare, kTemplateSquare},
                                          {kStrStar, kTemplateStar},
                                          {kStrLeaf, kTemplateLeaf},
                                          {kStrCircle, kTemplateCircle},
                                          {kStrEllipse, kTemplateEllipse},
                                          {kStrRectangle, kTemplateRectangle},
                                          {kStrTriangle, kTemplateTriangle},
                                          {kStrSemiCircle, kTemplateSemiCircle}}};

}  // namespace

// The match is exact, capitals included. The result cannot tell "Blank" from unknown text, since
// both give kTemplateBlank.
int TemplateCodeOf(const std::string& name) {
  for (const Named& n : kNames)
    if (name == String(n.stringId)) return n.code;
  return kTemplateBlank;
}

// The span points into tables that live as long as the program, so a caller may keep it. Codes
// without a case here, such as kTemplateLeaf, get an empty span.
std::span<const StencilPoint> TemplateOutline(int code) {
  switch (code) {
    case kTemplateSquare: return kSquare;
    case kTemplateStar: return kStar;
    case kTemplateCircle: return kCircle;
    case kTemplateEllipse: return kEllipse;
    case kTemplateRectangle: return kRectangle;
    case kTemplateTriangle: return kTriangle;
    case kTemplateSemiCircle: return kSemiCircle;
    default: return {};
  }
}

std::vector<std::string> TemplateNames() {
  // These literals must be spelled as in the string table, or TemplateCodeOf turns a listed name
  // into kTemplateBlank.
  std::vector<std::string> names = {"Circle", "Square", "Star", "SemiCircle", "Ellipse", "Rectangle", "Triangle"};
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace outlinepad
