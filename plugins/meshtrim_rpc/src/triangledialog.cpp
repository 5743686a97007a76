/*
 * Edits a copy of one triangle's values and writes them back only on OK. The constructor ties the
 * controls to the member fields, OnInitDialog fills those fields from the triangle, and UpdateData
 * carries them to the controls (false) or back (true). Cancel therefore leaves the triangle as it
 * was.
 */
#include "triangledialog.h"

#include "corekit/limits.h"
#include "corekit/ravbuilder.h"

using namespace platform::ui;

namespace {

// Each of these is the first id of a run, and Rows and the constructor count up from it in the
// same order. Vertex B's y is 1050 + 3 x 1 + 1 = 1054.
constexpr int kCornerEdits = 1050;      // A x, y, z, B x, y, z, C x, y, z
constexpr int kIdEdits = 1073;          // A, B, C
constexpr int kCoordinateEdits = 1059;  // A s, t, B s, t, C s, t
constexpr int kRed = 1066, kGreen = 1067, kBlue = 1068;
constexpr int kParameterised = 1070, kUseColour = 1071, kTexture = 1065;

std::vector<Row> Rows() {
  std::vector<Row> rows;
  const char* corner[] = {"A", "B", "C"};
  for (int k = 0; k < 3; ++k) {
    rows.push_back({Kind::Label, IDC_STATIC, std::string("Vertex ") + corner[k]});
    for (int i = 0; i < 3; ++i) rows.push_back({Kind::Edit, kCornerEdits + 3 * k + i, "", SameLine});
    rows.push_back({Kind::Label, IDC_STATIC, "id", SameLine});
    rows.push_back({Kind::Edit, kIdEdits + k, "", SameLine | ReadOnly});
    rows.push_back({Kind::Label, IDC_STATIC, "s, t", SameLine});
    for (int i = 0; i < 2; ++i) rows.push_back({Kind::Edit, kCoordinateEdits + 2 * k + i, "", SameLine});
  }
  rows.push_back({Kind::Label, IDC_STATIC, "Color: red"});
  rows.push_back({Kind::Edit, kRed, "", SameLine});
  rows.push_back({Kind::Label, IDC_STATIC, "green", SameLine});
  rows.push_back({Kind::Edit, kGreen, "", SameLine});
  rows.push_back({Kind::Label, IDC_STATIC, "blue", SameLine});
  rows.push_back({Kind::Edit, kBlue, "", SameLine});
  rows.push_back({Kind::Check, kParameterised, "Parameterised texture"});
  rows.push_back({Kind::Label, IDC_STATIC, "Texture file"});
  rows.push_back({Kind::Edit, kTexture, "", SameLine});
  rows.push_back({Kind::Check, kUseColour, "Use color? (instead of texture)"});
  rows.push_back({Kind::Button, IDOK, "OK", Default});
  rows.push_back({Kind::Button, IDCANCEL, "Cancel", SameLine});
  return rows;
}

}  // namespace

CRTriangleDialog::CRTriangleDialog(CRAVBaseTriangle& triangle, QWidget* parent)
    : Dialog(135, "Triangle properties", Rows(), parent), triangle_(triangle) {
  for (int i = 0; i < 9; ++i) BindFloat(kCornerEdits + i, corners_[i]);
  for (int k = 0; k < 3; ++k) BindText(kIdEdits + k, ids_[k]);
  for (int i = 0; i < 6; ++i) BindFloat(kCoordinateEdits + i, coordinates_[i]);
  BindInt(kRed, red_, 0, 255);
  BindInt(kGreen, green_, 0, 255);
  BindInt(kBlue, blue_, 0, 255);
  BindCheck(kParameterised, parameterised_);
  BindText(kTexture, texture_, RU_MAX_PATH);
  BindCheck(kUseColour, useColour_);
  OnCommand(kUseColour, [this] {
    // The controls are read first, so that the refresh below does not overwrite what was typed in
    // the other fields. If a value is refused, nothing changes.
    if (!UpdateData(true)) return;
    if (useColour_) texture_.clear();
    UpdateData(false);
  });
}

void CRTriangleDialog::OnInitDialog() {
  const CRAVBaseTriangle& t = triangle_;
  for (int k = 0; k < 3; ++k) {
    corners_[3 * k] = t.vertex[k].x;
    corners_[3 * k + 1] = t.vertex[k].y;
    corners_[3 * k + 2] = t.vertex[k].z;
    coordinates_[2 * k] = t.texture[k].x;
    coordinates_[2 * k + 1] = t.texture[k].y;
    ids_[k] = std::to_string(t.vertexId[k]);
  }
  // Colours are 0x00BBGGRR, as the renderer draws them.
  const uint32_t colour = static_cast<uint32_t>(t.colour);
  // The lowest byte is red: 0x10FFFF splits into red 255, green 255 and blue 16.
  red_ = colour & 0xFF;
  green_ = (colour >> 8) & 0xFF;
  blue_ = (colour >> 16) & 0xFF;
  parameterised_ = t.parameterised ? 1 : 0;
  char source[RU_MAX_PATH + 1] = "";
  texture_ = t.surface && t.surface->CTGetSource(source) ? source : "";
  // The box starts ticked only when the triangle has neither a texture source nor a parameterised
  // texture.
  useColour_ = texture_.empty() && !parameterised_ ? 1 : 0;
  UpdateData(false);
}

void CRTriangleDialog::OnOK() {
  // A refused value, such as 256 for red, returns before anything is written, so the dialog stays
  // open and the triangle is never half changed.
  if (!UpdateData(true)) return;
  CRAVBaseTriangle& t = triangle_;
  for (int k = 0; k < 3; ++k) {
    t.vertex[k] = {corners_[3 * k], corners_[3 * k + 1], corners_[3 * k + 2]};
    t.texture[k].x = coordinates_[2 * k];
    t.texture[k].y = coordinates_[2 * k + 1];
  }
  // The ranges bound in the constructor keep each part within 8 bits, so the shifted bytes cannot
  // overlap. The vertex ids are not written back.
  t.colour = static_cast<int32_t>(red_ | green_ << 8 | blue_ << 16);
  t.parameterised = parameterised_;
  if (t.surface) t.surface->CTSetSource(useColour_ ? "" : texture_.c_str());
  EndDialog(IDOK);
}
