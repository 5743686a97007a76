// The texture pages: the wrap surface, and the front and back caps, each with its Browse and its
// Smart options; the shape is saved on the way forward when two of the three textures are set.
#include "common/iconextra.h"
#include "common/surfaceoptions.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/texthelp.h"
#include "corekit/vgen.h"
#include "envkit/installdirs.h"
#include "pages.h"
#include "shapenames.h"
#include "wizard.h"

namespace formsmith {

using namespace platform::ui;

namespace {

constexpr int kPathLimit = RU_MAX_PATH;
constexpr char kTwoTexturesCaption[] = "Illegal texture combination";
constexpr char kTwoTexturesText[] = "You must select at least two textures.\nCheck both wizard texture pages.";

std::string PageCaption(const char* page) { return std::string("Shape Wizard  [Page ") + page + "]"; }

CRVGen* Shape() { return Forms().sheet ? Forms().sheet->Shape() : nullptr; }

// How the pages reach one surface of the shape.
struct Surface {
  int (CRVGen::*getTexture)(char*) const;
  int (CRVGen::*setTexture)(const char*);
  int (CRVGen::*getIndex)(char*) const;
  int (CRVGen::*setIndex)(const char*);
  int (CRVGen::*getTiling)(int*) const;
  int (CRVGen::*setTiling)(int);
  int (CRVGen::*getTilingDown)(int*) const;
  int (CRVGen::*setTilingDown)(int);
  CRCompText* CRVGen::*record;
};

const Surface kWrap{&CRVGen::RVGetWrapSurfaceTexture, &CRVGen::RVSetWrapSurfaceTexture,
                    &CRVGen::RVGetWrapIconIndex,      &CRVGen::RVSetWrapIconIndex,
                    &CRVGen::RVGetWrapTiling,         &CRVGen::RVSetWrapTiling,
                    &CRVGen::RVGetWrapTilingVertical, &CRVGen::RVSetWrapTilingVertical,
                    &CRVGen::wrap};
const Surface kFront{&CRVGen::RVGetFrontPlaneTexture, &CRVGen::RVSetFrontPlaneTexture,
                     &CRVGen::RVGetFrontIconIndex,     &CRVGen::RVSetFrontIconIndex,
                     &CRVGen::RVGetFrontTiling,        &CRVGen::RVSetFrontTiling,
                     &CRVGen::RVGetFrontTilingVertical, &CRVGen::RVSetFrontTilingVertical,
                     &CRVGen::front};
const Surface kBack{&CRVGen::RVGetBackPlaneTexture, &CRVGen::RVSetBackPlaneTexture,
                    &CRVGen::RVGetBackIconIndex,     &CRVGen::RVSetBackIconIndex,
                    &CRVGen::RVGetBackTiling,        &CRVGen::RVSetBackTiling,
                    &CRVGen::RVGetBackTilingVertical, &CRVGen::RVSetBackTilingVertical,
                    &CRVGen::back};

// A text of the surface; "" when it is not set.
std::string Get(const CRVGen& shape, int (CRVGen::*get)(char*) const) {
  char text[RU_MAX_PATH + 1] = "";
  return (shape.*get)(text) ? std::string(text) : std::string();
}

// A stored texture as the pages show it: a path with a token expanded against the folder the
// token stands for in this shape file, one clean path of this system, as the other wizards show
// their paths.
std::string Shown(const std::string& stored) {
  if (!RUIsVariablised(stored.c_str()) || !Forms().sheet) return stored;
  char folder[RU_MAX_PATH + 1] = "";
  if (!RUGetTokenFolder(folder, Forms().sheet->ShapePath().c_str())) return stored;
  char path[RU_MAX_PATH + 1] = "";
  RUSafeStrncpy(path, stored.c_str(), RU_MAX_PATH);
  RUSubstitute4Variable(path, RU_TOKEN_WORLDDIR, folder);
  return path;
}

// Stores the texture a page shows. While it is the shown form of what the shape holds, the
// shape keeps its stored text, token and all, so that the shape still works where its world moves.
void StoreTexture(CRVGen& shape, const Surface& s, const std::string& texture) {
  if (texture == Shown(Get(shape, s.getTexture))) return;
  (shape.*s.setTexture)(texture.c_str());
}

void ShowSurface(const Surface& s, std::string& texture, std::string& index) {
  if (const CRVGen* shape = Shape()) {
    texture = Shown(Get(*shape, s.getTexture));
    index = Get(*shape, s.getIndex);
  }
}

void StoreSurface(const Surface& s, const std::string& texture, const std::string& index) {
  if (CRVGen* shape = Shape()) {
    StoreTexture(*shape, s, texture);
    (shape->*s.setIndex)(index.c_str());
  }
}

// Browse for a surface's texture: a picture has no icon index, any other file its first icon.
bool BrowseTexture(QWidget* parent, const char* title, const Surface& s, std::string& texture, std::string& index) {
  auto chosen = BrowseFile(
      parent, title,
      {{"Picture Bearing Files (*.bmp,*.dib,*.ico,*.exe,*.dll,*.cpl)", "*.bmp;*.dib;*.ico;*.exe;*.dll;*.cpl;*.anb"},
       {"Bitmap Files (*.bmp)", "*.bmp"},
       {"Icon Bearing Files (*.ico,*.exe,*.dll,*.cpl)", "*.ico;*.exe;*.dll;*.cpl"}},
      texture, RSGetMediaDir);
  if (!chosen) return false;
  texture = *chosen;
  index = HasEnding(texture, ".bmp") ? "" : "0";
  if (CRVGen* shape = Shape()) (shape->*s.setIndex)(index.c_str());
  return true;
}

// The texture options of one surface. On OK the tilings, the icon index, the texture and the
// surface record's settings go into the shape, and texture and index into the page's texts.
bool Smart(QWidget* parent, const Surface& s, std::string& texture, std::string& index) {
  CRVGen* shape = Shape();
  if (!shape) return false;
  CIconExtra options(parent);
  options.IEInitialise();
  int across = 1, down = 1;
  (shape->*s.getTiling)(&across);
  (shape->*s.getTilingDown)(&down);
  options.IESetDefaultTilingLR(1);
  options.IESetTilingLR(across);
  options.IESetDefaultTilingUD(1);
  options.IESetTilingUD(down);
  options.IESetTextureFile(texture.c_str());
  options.IESetIconIndexText(Get(*shape, s.getIndex).c_str());
  options.IESetDefaultIconIndex(0);
  CRCompText* record = shape->*s.record;
  if (record) common::SurfaceToOptions(*record, options);
  if (options.DoModal() != IDOK) return false;

  options.IEGetTilingLR(across);
  options.IEGetTilingUD(down);
  (shape->*s.setTiling)(across);
  (shape->*s.setTilingDown)(down);
  char path[RU_MAX_PATH + 1] = "";
  char iconIndex[RU_MAX_ICONINDEX + 1] = "";
  texture = options.IEGetTextureFile(path) ? path : "";
  index = options.IEGetIconIndexText(iconIndex) ? iconIndex : "";
  (shape->*s.setIndex)(index.c_str());
  StoreTexture(*shape, s, texture);  // every surface, the wrap as well, takes it at once
  if (record) common::OptionsToSurface(options, *record);
  return true;
}

// Whether two of the three textures are set; when not, the user is told.
bool HasTwoTexturesOrTell(QWidget* page) {
  if (Forms().sheet && Forms().sheet->SWHasTwoTextures()) return true;
  MessageBox(page, kTwoTexturesText, kTwoTexturesCaption, MB_OK);
  return false;
}

}  // namespace

// ---- wrap

CWrap::CWrap()
    : PropertyPage(167, PageCaption("4 of 7"),
                   {{Kind::Label, IDC_STATIC, "Texture wrapped around the shape's sides"},
                    {Kind::Edit, 1009, ""},
                    {Kind::Button, 1022, "Browse...", SameLine},
                    {Kind::Button, 1023, "Smart...", SameLine}}) {
  BindText(1009, texture, kPathLimit);
  OnCommand(1022, [this] {
    if (UpdateData(true) && BrowseTexture(this, "Choose a texture to wrap around the shape", kWrap, texture, iconIndex))
      UpdateData(false);
  });
  OnCommand(1023, [this] {
    if (UpdateData(true) && Smart(this, kWrap, texture, iconIndex)) UpdateData(false);
  });
}

void CWrap::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  ShowSurface(kWrap, texture, iconIndex);
  UpdateData(false);
}

void CWrap::Store() { StoreSurface(kWrap, texture, iconIndex); }

int CWrap::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  Store();
  return 0;
}

// Back stores the texts before it checks, as the other texture page does. It writes no file: the
// shape is saved on the way forward and at Finish only.
int CWrap::OnWizardBack() {
  if (!UpdateData(true)) return -1;
  Store();
  return HasTwoTexturesOrTell(this) ? 0 : -1;
}

// ---- front and back

CTexture::CTexture()
    : PropertyPage(163, PageCaption("5 of 7"),
                   {{Kind::Label, IDC_STATIC, "Texture of the near side"},
                    {Kind::Edit, 1007, ""},
                    {Kind::Button, 1008, "Browse...", SameLine},
                    {Kind::Button, 1014, "Smart...", SameLine},
                    {Kind::Label, IDC_STATIC, "Texture of the far side"},
                    {Kind::Edit, 1020, ""},
                    {Kind::Button, 1021, "Browse...", SameLine},
                    {Kind::Button, 1019, "Smart...", SameLine}}) {
  BindText(1007, front, kPathLimit);
  BindText(1020, back, kPathLimit);
  OnCommand(1008, [this] {
    if (UpdateData(true) &&
        BrowseTexture(this, "Choose a texture for the near side of the shape", kFront, front, frontIndex))
      UpdateData(false);
  });
  OnCommand(1021, [this] {
    if (UpdateData(true) && BrowseTexture(this, "Choose a texture for the far side of the shape", kBack, back, backIndex))
      UpdateData(false);
  });
  OnCommand(1014, [this] {
    if (UpdateData(true) && Smart(this, kFront, front, frontIndex)) UpdateData(false);
  });
  OnCommand(1019, [this] {
    if (UpdateData(true) && Smart(this, kBack, back, backIndex)) UpdateData(false);
  });
}

void CTexture::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  ShowSurface(kFront, front, frontIndex);
  ShowSurface(kBack, back, backIndex);
  UpdateData(false);
}

void CTexture::Store() {
  StoreSurface(kFront, front, frontIndex);
  StoreSurface(kBack, back, backIndex);
}

int CTexture::OnWizardBack() {
  if (!UpdateData(true)) return -1;
  Store();
  return 0;
}

// Two textures set: the shape is saved (a failure is told and keeps the user on the page).
int CTexture::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  Store();
  return HasTwoTexturesOrTell(this) && SaveShapeOrTell(this) ? 0 : -1;
}

}  // namespace formsmith
