/*
 * Drives the toolkit's sketch page, turning buttons and a slider into generic requests that the
 * embedded 3D view carries out on the mesh. The page keeps the file names, the chosen colour and
 * texture, the zoom and the mode flags; it reaches the mesh through View(). OnInitPage has to run
 * first because it sets the view up, and handlers such as Open and SaveAs return at once when that
 * did not succeed. After a load or a change of mode, Refresh brings labels and enabled states in
 * line with the flags, and Repaint then redraws the view.
 */
#include "sketch.h"

#include <QSlider>
#include <filesystem>

#include "common/iconextra.h"
#include "common/surfaceoptions.h"
#include "common/swatch.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/ravbuilder.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/ui/seams.h"
#include "toolkitview.h"
#include "triangledialog.h"

using namespace platform::ui;

namespace {

// Keep new ids between 1000 and 1099: OnInitPage disables that range when the view cannot start.
enum : int {
  kPreview = 1030,
  kSwatch = 1040,
  kOpen = 1042,
  kReload = 1021,
  kSaveAs = 1020,
  kResetView = 1012,
  kZoom = 1011,
  kSolid = 1013,
  kLighting = 1024,
  kRender = 1041,
  kColourOnly = 1049,
  kColourChoose = 1029,
  kColourApply = 1028,
  kTextureChoose = 1033,
  kIcon = 1034,
  kNoTexture = 1044,
  kAdvanced = 1046,
  kTextureApply = 1032,
  kWrapApply = 1035,
  kSpherical = 1038,
  kFlat = 1039,
  kFan = 1017,
  kFlatten = 1045,
  kDelete = 1047,
  kUnselect = 1027,
  kCentre = 1074,
  kTurnY = 1075,
  kTurnX = 1077,
  kTurnZ = 1076,
  kProperties = 1048,
  kStepReduction = 1043,
  kResize = 1026,
  kResizeEdit = 1023,
};

// The object editor's requests.
enum : int {
  kClearSelection = 1,
  kLoad = 3,
  kMakeFan = 5,
  kStore = 7,
  kPaint = 8,
  kShowRendered = 9,
  kShowEdited = 10,
  kSurface = 11,
  kWrap = 12,
  kFlattenSelection = 13,
  kDeleteSelection = 14,
  kFirstTriangle = 15,
  kTakeTriangleBack = 16,
  kCentreMesh = 17,
  kTurnAboutY = 18,
  kTurnAboutX = 19,
  kTurnAboutZ = 20,
};
// kObject is 0, so a request built with r{} goes to the object editor unless its category is set.
enum : int { kObject = 0, kView = 1 };
// Values of subMode for kShowRendered.
enum : int { kRenderWithTexture = 4, kRenderColourOnly = 3 };

// Refresh disables these while render_ is set and enables them again on the way back to editing.
constexpr int kEditModeControls[] = {kColourApply, kColourChoose, kTextureApply, kTextureChoose, kIcon, kNoTexture,
                                     kWrapApply,   kFan,          kFlatten,      kDelete};
// Controls that do nothing yet stay disabled.
constexpr int kIdleControls[] = {kStepReduction, kResize, kResizeEdit, kSpherical, kFlat};

constexpr char kRavFilter[] = "RAV file (.rav)|*.rav||";
constexpr char kSampleMesh[] = "sample.rav";
constexpr char kApplyTexture[] = "Apply texture";

// Gives an empty string when the media folder is not found, so callers do not get a path starting
// at "/".
std::string MediaFile(const char* name) {
  char media[RU_MAX_PATH + 1] = "";
  return RSGetMediaDir(media) ? std::string(media) + "/" + name : std::string();
}

std::string MediaFolder() {
  char media[RU_MAX_PATH + 1] = "";
  return RSGetMediaDir(media) ? media : "";
}

// A current name wins as the starting point. Without one, saving starts at sample.rav in the
// documents folder and opening at the sample.rav of the media folder. Only opening demands that
// the file exists.
FileRequest RavRequest(FileRequest::Mode mode, const std::string& title, const std::string& current) {
  FileRequest request;
  request.mode = mode;
  request.title = title;
  request.filters = ParseFilterString(kRavFilter);
  request.mustExist = mode == FileRequest::Mode::Open;
  if (!current.empty()) {
    request.initial = current;
  } else if (mode == FileRequest::Mode::Save) {
    // A new mesh is the user's: offered in their documents folder, not in the install, which users
    // cannot write.
    request.initial = (std::filesystem::path(platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents)) /
                       kSampleMesh).string();
  } else {
    request.initial = MediaFile(kSampleMesh);
  }
  return request;
}

}  // namespace

CRSketch::CRSketch()
    : PropertyPage(134, "Sketch pad",
                   {{Kind::Custom, kPreview, "", 0, [](QWidget* parent) { return new CRToolkitView(parent); }},
                    {Kind::Button, kOpen, "open..."},
                    {Kind::Button, kReload, "reload", SameLine},
                    {Kind::Button, kSaveAs, "save as...", SameLine},
                    {Kind::Button, kResetView, "reset view", SameLine},
                    {Kind::Label, IDC_STATIC, "zoom", SameLine},
                    {Kind::Slider, kZoom, "", SameLine},
                    {Kind::Button, kSolid, "solid"},
                    {Kind::Button, kLighting, "lighting", SameLine},
                    {Kind::Button, kRender, "render", SameLine},
                    {Kind::Button, kColourOnly, "text+color", SameLine},
                    {Kind::Label, IDC_STATIC, "color"},
                    {Kind::Custom, kSwatch, "", SameLine, [](QWidget* parent) { return common::MakeSwatch(parent); }},
                    {Kind::Button, kColourChoose, "...", SameLine},
                    {Kind::Button, kColourApply, "apply", SameLine},
                    {Kind::Label, IDC_STATIC, "texture"},
                    {Kind::Button, kTextureChoose, "...", SameLine},
                    {Kind::Check, kIcon, "TALVO icon", SameLine},
                    {Kind::Check, kNoTexture, "no texture", SameLine},
                    {Kind::Button, kAdvanced, "adv", SameLine},
                    {Kind::Button, kTextureApply, "apply", SameLine},
                    {Kind::Label, IDC_STATIC, "wrap"},
                    {Kind::Radio, kSpherical, "spherical", SameLine},
                    {Kind::Radio, kFlat, "flat", SameLine},
                    {Kind::Button, kWrapApply, "apply", SameLine},
                    {Kind::Button, kFan, "make fan"},
                    {Kind::Button, kFlatten, "make flat", SameLine},
                    {Kind::Button, kDelete, "delete selected", SameLine},
                    {Kind::Button, kUnselect, "un-select all", SameLine},
                    {Kind::Button, kProperties, "properties", SameLine},
                    {Kind::Button, kCentre, "Center"},
                    {Kind::Button, kTurnY, "+Y", SameLine},
                    {Kind::Button, kTurnX, "+X", SameLine},
                    {Kind::Button, kTurnZ, "+Z", SameLine},
                    {Kind::Button, kStepReduction, "step reduction"},
                    {Kind::Button, kResize, "resize", SameLine},
                    {Kind::Edit, kResizeEdit, "", SameLine}}) {
  BindCheck(kIcon, icon_);
  BindCheck(kNoTexture, noTexture_);
  OnCommand(kOpen, [this] { Open(); });
  OnCommand(kReload, [this] { Reload(); });
  OnCommand(kSaveAs, [this] { SaveAs(); });
  OnCommand(kResetView, [this] { ResetView(); });
  OnChange(kZoom, [this] {
    // A slider change that arrives before the view is set up is dropped, and zoom keeps its value.
    if (!View()->IsSetUp()) return;
    zoom = Pos(kZoom);
    View()->SetZoom(zoom);
    Repaint();
  });
  OnCommand(kSolid, [this] {
    if (!View()->IsSetUp()) return;
    solid_ = !solid_;
    View()->SetSolid(solid_);
    Refresh();
    Repaint();
  });
  OnCommand(kLighting, [this] {
    if (!View()->IsSetUp()) return;
    lighting_ = !lighting_;
    View()->SetLighting(lighting_);
    Refresh();
    Repaint();
  });
  OnCommand(kRender, [this] { ToggleRender(); });
  OnCommand(kColourOnly, [this] { ToggleColourOnly(); });
  OnCommand(kColourChoose, [this] { ChooseColour(); });
  // Category and subMode stay 0, so this goes to the object editor, and the view is redrawn only
  // if the request succeeds.
  OnCommand(kColourApply, [this] {
    tagRGenericRequest r{};
    r.request = kPaint;
    r.value = static_cast<int32_t>(colour);
    if (Send(r)) Repaint();
  });
  OnCommand(kTextureChoose, [this] { ChooseTexture(); });
  // Copies the ticks into icon_ and noTexture_ as soon as a box is clicked.
  OnCommand(kIcon, [this] { UpdateData(true); });
  OnCommand(kNoTexture, [this] { UpdateData(true); });
  OnCommand(kAdvanced, [this] { AdvancedTexture(); });
  OnCommand(kTextureApply, [this] { ApplyTexture(); });
  OnCommand(kWrapApply, [this] { Send(kObject, kWrap, 0); });
  // Buttons that need nothing but their request code share one handler. The first entry names
  // std::pair and so fixes the type of the rest. The handler runs long after the loop, so it holds
  // its own copy of code; the form code = code is needed because C++17 cannot capture a structured
  // binding directly.
  for (auto [button, code] : {std::pair{kFan, kMakeFan}, {kFlatten, kFlattenSelection}, {kDelete, kDeleteSelection},
                              {kUnselect, kClearSelection}, {kCentre, kCentreMesh}, {kTurnY, kTurnAboutY},
                              {kTurnX, kTurnAboutX}, {kTurnZ, kTurnAboutZ}})
    OnCommand(button, [this, code = code] {
      if (!View()->IsSetUp()) return;
      Send(kObject, code);
      Repaint();
    });
  OnCommand(kProperties, [this] { Properties(); });
}

CRSketch::~CRSketch() {
  // The flag pairs CTTerminate with CTInitialise: a page destroyed without having been initialised
  // has no texture to end.
  if (textureMade_) texture_.CTTerminate();
}

// The cast relies on the factory for kPreview in the constructor's table; a different widget there
// would make it undefined.
CRToolkitView* CRSketch::View() const { return static_cast<CRToolkitView*>(Control(kPreview)); }

void CRSketch::Tell(const std::string& text, const std::string& caption) const {
  // The const_cast is there because Tell is const while the box wants a non-const parent.
  MessageBox(const_cast<CRSketch*>(this), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

int CRSketch::Send(tagRGenericRequest& request) { return View()->Request(request); }

// For requests without text, object or list; those fields stay zero. Callers read a result of 0 as
// failure.
int CRSketch::Send(int category, int code, int subMode) {
  tagRGenericRequest r{};
  r.category = category;
  r.request = code;
  r.subMode = subMode;
  return Send(r);
}

void CRSketch::Repaint() { View()->Render(); }

void CRSketch::OnInitPage() {
  // Guards against a second CTInitialise should the page be initialised again.
  if (!textureMade_) {
    texture_.CTInitialise();
    textureMade_ = true;
  }
  for (int id : kIdleControls) Enable(id, false);
  SetRange(kZoom, 1, 100);
  if (auto* slider = qobject_cast<QSlider*>(Control(kZoom))) slider->setTickInterval(10);
  SetPos(kZoom, zoom);
  common::PaintSwatch(Control(kSwatch), colour);
  // Passes icon_ and noTexture_ to their check boxes, the opposite way to UpdateData(true).
  UpdateData(false);
  // Without a view there is nothing to send requests to, so the page explains this, disables its
  // controls and leaves before Load.
  if (!View()->SetUp()) {
    Tell("The 3D view cannot be started, so meshes cannot be shown or edited here.\n"
         "Check that Talvo's OpenGL driver (gldriver.dll) is installed.",
         "RAV polygon toolkit");
    for (int id = 1000; id < 1100; ++id)
      if (id != kPreview) Enable(id, false);
    return;
  }
  View()->SetZoom(zoom);
  ResetModes();
  // Load comes before Refresh because Refresh reads loaded_ to decide on "save as..." and
  // "properties".
  if (!source.empty()) Load();
  Refresh();
  Repaint();
}

// Changes the flags and the view but not the buttons, so callers follow it with Refresh.
void CRSketch::ResetModes() {
  lighting_ = false;
  solid_ = true;
  render_ = false;
  colourOnly_ = false;
  View()->SetLighting(false);
  View()->SetSolid(true);
}

// The request points into source itself, which must stay unchanged until Send returns. When
// loading fails the name is kept, so "reload" can try it again, while loaded_ turns false and
// blocks saving and properties.
bool CRSketch::Load() {
  tagRGenericRequest r{};
  r.request = kLoad;
  r.text = source.data();
  loaded_ = Send(r) != 0;
  if (!loaded_) Tell("The mesh could not be loaded from\n" + source, "RAV polygon toolkit");
  return loaded_;
}

// The solid button names the present state, but the render button names the mode a press leads to:
// while render_ is true it reads "edit".
void CRSketch::Refresh() {
  SetText(kLighting, lighting_ ? "ambient" : "lighting");
  SetText(kSolid, solid_ ? "solid" : "wireframe");
  SetText(kColourOnly, colourOnly_ ? "color only" : "text+color");
  SetText(kRender, render_ ? "edit" : "render");
  // Labels are set even without a view, but enabling stops here, or it would undo the disabling
  // done in OnInitPage.
  if (!View()->IsSetUp()) return;
  for (int id : kEditModeControls) Enable(id, !render_);
  Enable(kColourOnly, render_);
  Enable(kSaveAs, loaded_);
  Enable(kProperties, loaded_ && !render_);
}

void CRSketch::Open() {
  if (!View()->IsSetUp()) return;
  FileRequest request = RavRequest(FileRequest::Mode::Open, "Open", source);
  auto chosen = ChooseFile(this, request);
  if (!chosen) return;
  // The new name replaces the old one before the load is tried, so it stays in place even if the
  // mesh cannot be read.
  source = *chosen;
  Reload();
}

void CRSketch::Reload() {
  if (!View()->IsSetUp() || source.empty()) return;
  Load();
  // Modes go back to solid, unlit editing whether or not the load succeeded.
  ResetModes();
  Refresh();
  Repaint();
}

void CRSketch::SaveAs() {
  if (!View()->IsSetUp() || !loaded_) return;
  FileRequest request = RavRequest(FileRequest::Mode::Save, "Save As", destination);
  auto chosen = ChooseFile(this, request);
  if (!chosen) return;
  std::string name = *chosen;
  // The ending is added, not exchanged: "cube" becomes "cube.rav" and "cube.obj" becomes
  // "cube.obj.rav".
  if (!RUFileHasEnding(name.c_str(), ".rav")) name += ".rav";
  // Measured after the ending is added, since those four characters count too. A name of exactly
  // RU_MAX_PATH characters still passes.
  if (name.size() > RU_MAX_PATH) {
    Tell("The name is too long:\n" + name, "Save As");
    return;
  }
  // The name is final only now that it ends in ".rav": that is the file to ask about.
  if (RUIsFileReadable(name.c_str()) &&
      MessageBox(this, name + "\nalready exists. Do you want to replace it?", "Save As",
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Set only once the user has agreed to the name, but before the store, so the next "Save As"
  // starts here even if writing fails.
  destination = name;
  tagRGenericRequest r{};
  r.request = kStore;
  r.text = destination.data();
  if (!Send(r)) Tell("The mesh could not be saved to\n" + destination, "Save As");
}

void CRSketch::ResetView() {
  if (!View()->IsSetUp()) return;
  View()->ResetView();
  zoom = 50;
  SetPos(kZoom, zoom);
  Repaint();
}

void CRSketch::ToggleRender() {
  if (!View()->IsSetUp()) return;
  render_ = !render_;
  if (render_) {
    // Each entry into render mode starts with textures, so the flag has to agree with the
    // kRenderWithTexture sent next.
    colourOnly_ = false;
    Send(kView, kShowRendered, kRenderWithTexture);
  } else {
    Send(kView, kShowEdited);
  }
  Refresh();
  Repaint();
}

void CRSketch::ToggleColourOnly() {
  if (!View()->IsSetUp()) return;
  colourOnly_ = !colourOnly_;
  // While editing, only the flag would change; the request is sent just when a rendered picture is
  // showing.
  if (render_) Send(kView, kShowRendered, colourOnly_ ? kRenderColourOnly : kRenderWithTexture);
  Refresh();
  Repaint();
}

void CRSketch::ChooseColour() {
  if (!View()->IsSetUp()) return;
  // The qualification is needed: inside the class, plain ChooseColour means this method. A
  // cancelled dialog leaves colour as it was, and triangles are not painted until "apply" sends
  // kPaint.
  if (auto chosen = platform::ui::ChooseColour(this, colour)) {
    colour = *chosen;
    common::PaintSwatch(Control(kSwatch), colour);
  }
}

void CRSketch::ChooseTexture() {
  if (!View()->IsSetUp()) return;
  FileRequest request;
  request.title = "Select a texture file";
  request.filters = {
      {"Picture Bearing Files (*.bmp,*.dib,*.ico,*.exe,*.dll,*.cpl)", "*.bmp;*.dib;*.ico;*.exe;*.dll;*.cpl;*.anb"},
      {"Bitmap Files (*.bmp)", "*.bmp"},
      {"Icon Bearing Files (*.ico,*.exe,*.dll,*.cpl)", "*.ico;*.exe;*.dll;*.cpl"}};
  request.mustExist = true;
  char current[RU_MAX_PATH + 1] = "";
  const std::string sample = MediaFile("sample.bmp");
  // The dialog starts at the current texture if there is one, else at sample.bmp if it can be
  // read, else in the media folder.
  if (texture_.CTGetSource(current) && current[0])
    request.initial = current;
  else
    request.initial = RUIsFileReadable(sample.c_str()) ? sample : MediaFolder();
  auto chosen = ChooseFile(this, request);
  if (!chosen) return;
  texture_.CTSetSource(chosen->c_str());
  // Executables and icon libraries can hold several pictures, so they need an index: "icons.dll"
  // gets "0", while "tiles.bmp" gets an empty one.
  texture_.CTSetIconIndex(RUFileHasEnding(chosen->c_str(), ".bmp") ? "" : "0");
}

// Works on the dialog's copy of the settings: texture_ is loaded into options, and written back
// only after OK. The mesh sees the result when ApplyTexture next sends the texture.
void CRSketch::AdvancedTexture() {
  if (!View()->IsSetUp()) return;
  CIconExtra options(this);
  options.IEInitialise();
  int across = 1, down = 1;
  texture_.CTGetTiling(&across, &down);
  options.IESetDefaultTilingLR(1);
  options.IESetDefaultTilingUD(1);
  options.IESetTilingLR(across);
  options.IESetTilingUD(down);
  char text[RU_MAX_PATH + 1] = "";
  if (texture_.CTGetSource(text) && text[0]) {
    options.IESetTextureFile(text);
    char index[RU_MAX_ICONINDEX + 1] = "";
    texture_.CTGetIconIndex(index);
    options.IESetIconIndexText(index);
  }
  common::SurfaceToOptions(texture_, options);
  if (options.DoModal() != IDOK) return;
  options.IEGetTilingLR(across);
  options.IEGetTilingUD(down);
  // A tiling of 0 is taken as 1: entries of 0 and 3 are stored as 1 and 3.
  texture_.CTSetTiling(across == 0 ? 1 : across, down == 0 ? 1 : down);
  char index[RU_MAX_ICONINDEX + 1] = "";
  // Reuses text as the output buffer; if the dialog gives no file, the source is cleared.
  texture_.CTSetSource(options.IEGetTextureFile(text) ? text : "");
  texture_.CTSetIconIndex(options.IEGetIconIndexText(index) ? index : "");
  common::OptionsToSurface(options, texture_);
}

// The order of the tests decides when several choices apply: the icon box beats "no texture", and
// both beat a chosen file. They send subMode 0, 1 and 2, and only the last passes texture_ along.
void CRSketch::ApplyTexture() {
  if (!View()->IsSetUp()) return;
  // Fetches the ticks first, as the branches below depend on them.
  UpdateData(true);
  char text[RU_MAX_PATH + 1] = "";
  tagRGenericRequest r{};
  r.request = kSurface;
  if (icon_) {
    r.subMode = 0;
  } else if (noTexture_) {
    r.subMode = 1;
  } else if (texture_.CTGetSource(text) && text[0]) {
    r.subMode = 2;
    // The request borrows the page's own texture object.
    r.list = &texture_;
  } else {
    MessageBox(this,
               "Please select a texture file or\ncheck the box to indicate you\nwant to use a parameterised texture",
               kApplyTexture, MB_OK);
    return;
  }
  Send(r);
  // Texturing and wrapping are separate requests, so the user still has to press the wrap button.
  MessageBox(this, "OK. Do not forget a wrap.", kApplyTexture, MB_OK);
  Repaint();
}

void CRSketch::Properties() {
  if (!View()->IsSetUp() || !loaded_) return;
  CRAVBaseTriangle triangle;
  triangle.VTInitialise();
  triangle.VTGetMemory();
  tagRGenericRequest r{};
  r.request = kFirstTriangle;
  // The same request is sent twice. The first call fills triangle and the second hands it back, so
  // triangle must stay alive, and be the object the dialog edits, until the end.
  r.object = &triangle;
  if (!Send(r)) return;
  CRTriangleDialog dialog(triangle, this);
  // Leaving the dialog without OK sends nothing back, so the mesh is untouched.
  if (dialog.Run() != IDOK) return;
  r.request = kTakeTriangleBack;
  if (!Send(r)) Tell("The triangle could not be changed.", "Triangle properties");
  Repaint();
}
