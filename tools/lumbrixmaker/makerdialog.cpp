/*
 * Lets the user fill in a presentation project, save it and have the disc's content written into
 * the world's folder. Values travel from the controls to the dialog's public fields through
 * UpdateData(true), from there into project_ when saving, and back to the controls through
 * UpdateData(false). The graphics list has no bound field and writes straight into project_, while
 * the check boxes do both. Creating content always saves first, because the disc's content is
 * built around the project file on disk. The path helpers at the top decide where the project lies
 * and whether it shares the world's folder.
 */
#include "makerdialog.h"

#include <filesystem>

#include "common/about.h"
#include "common/browse.h"
#include "common/installedprogram.h"
#include "corekit/limits.h"
#include "disccontent.h"
#include "envkit/hyperlink.h"
#include "envkit/installdirs.h"
#include "platform/sys/paths.h"
#include "platform/ui/seams.h"
#include "talvoversion.h"

namespace lumbrixmaker {

using namespace platform::ui;

// The header's extern declaration gives this constant external linkage; without it, a const at
// namespace scope would be visible in this source only.
const char* const kManualAddress = "https://talvo3d.org/help?topic=lumbrix";

namespace {

constexpr char kCaption[] = "Lumbrix";
constexpr char kError[] = "Lumbrix - error";
constexpr char kCannotWriteProject[] = "Unable to write project file";
constexpr int kTextLimit = 256;
// In the order of the rows of the kGraphics list: OnInitDialog selects row 0 and stores element 0,
// so the two must agree.
constexpr const char* kGraphicsLibraries[] = {"DirectX", "OpenGL"};

// The About box's headline: the builder and its build, the product's sub-release and build number.
std::string AboutText() { return "Lumbrix - Build " + std::to_string(TALVO_VERSION_PATCH) + "." TALVO_BUILD_TEXT; }

// An install folder with a separator at its end; "" when it cannot be found.
std::string InstallFolder(int (*getter)(char*)) {
  // Starts as an empty string, so a getter that succeeds without writing anything yields "" and
  // not stray bytes.
  char folder[RU_MAX_PATH + 1] = "";
  if (!getter(folder)) return {};
  std::string text = folder;
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

// Replaces the ending of the last path element, or adds one if it has none. A dot counts only
// after the last separator: "/w/castle.rwq" becomes "/w/castle.rmu", while "/disc.1/castle"
// becomes "/disc.1/castle.rmu" and keeps its folder intact.
std::string WithEnding(const std::string& path, const std::string& ending) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  const bool hasEnding = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasEnding ? path.substr(0, dot) : path) + ending;
}

// The part after the last separator of either kind: "/w/castle.rwq" gives "castle.rwq". A path
// that ends in a separator gives "".
std::string LastElement(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the separator, so a file name can be appended directly: "/w/castle.rwq" gives "/w/". A
// bare name gives "", which OpenProject uses to recognise a world named without a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Compares the folders on disk, not their spelling, so two paths that reach one folder through a
// link match. An empty folder never matches, not even another empty one. With the error code
// passed in, a folder that does not exist gives false instead of an exception.
bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code error;
  return !a.empty() && !b.empty() &&
         std::filesystem::equivalent(platform::sys::NativePath(a), platform::sys::NativePath(b), error);
}

// One browse in the file browser: the chosen path, or "" when the user cancelled.
struct BrowseResult {
  // Also "" when the browser closed with OK but gave no path name; callers need only test this.
  std::string path;
  // Set from the browser's own finding about the chosen file; only ChooseWorld looks at it.
  bool normalised = false;
};
BrowseResult Browse(QWidget* parent, const char* title, const char* description, const char* pattern,
                    const std::string& current, int (*folder)(char*)) {
  CRBrowse browse(parent);
  browse.BRInitialise();
  browse.BRSetTitle(title);
  browse.BRClearFilters();
  browse.BRAddFilter(description, pattern);
  // A current file takes precedence as the starting point. The install's folder is looked up only
  // without one, and if it cannot be found the browser keeps its own default.
  if (!current.empty()) browse.BRSetFileName(current.c_str());
  else if (const std::string start = InstallFolder(folder); !start.empty()) browse.BRSetInitialDir(start.c_str());
  char chosen[RU_MAX_PATH + 1] = "";
  if (browse.DoModal() != IDOK || !browse.BRGetPathName(chosen)) return {};
  return {chosen, browse.BRIsNormalised() != 0};
}

}  // namespace

// Lays out the controls, ties them to the fields and hooks up the commands. The two radio buttons
// stand next to each other, full screen first, which gives rectangleChoice its values: 0 for full
// screen, 1 for the rectangle.
MakerDialog::MakerDialog(QWidget* parent)
    : Dialog(102, "Lumbrix - create a TALVO 3D presentation for CD",
             {{Kind::Label, IDC_STATIC, "Normalized world:"},
              {Kind::Edit, kWorld, "", SameLine},
              {Kind::Button, kChooseWorld, "...", SameLine},
              {Kind::Button, kNormalizer, "&Normalizer...", SameLine},
              {Kind::Label, IDC_STATIC, "Project:"},
              {Kind::Edit, kProject, "", SameLine},
              {Kind::Button, kOpenProject, "...", SameLine},
              {Kind::Label, IDC_STATIC, "CD/DVD icon:"},
              {Kind::Edit, kIcon, "", SameLine},
              {Kind::Button, kChooseIcon, "...", SameLine},
              {Kind::Label, IDC_STATIC, "Title:"},
              {Kind::Edit, kTitle, "", SameLine},
              {Kind::Radio, kFullScreen, "&Full screen"},
              {Kind::Radio, kSpecify, "&Specify", SameLine},
              {Kind::Label, IDC_STATIC, "Left"},
              {Kind::Edit, kLeft, "", SameLine},
              {Kind::Label, IDC_STATIC, "Top", SameLine},
              {Kind::Edit, kTop, "", SameLine},
              {Kind::Label, IDC_STATIC, "Right", SameLine},
              {Kind::Edit, kRight, "", SameLine},
              {Kind::Label, IDC_STATIC, "Bottom", SameLine},
              {Kind::Edit, kBottom, "", SameLine},
              {Kind::Label, IDC_STATIC, "Graphics:"},
              {Kind::DropList, kGraphics, "DirectX\nOpenGL", SameLine},
              {Kind::Check, kAllowEdit, "Allow editing the world"},
              {Kind::Check, kAllowSave, "Allow saving the world", SameLine},
              {Kind::Check, kAllowNewWorld, "Allow a new world", SameLine},
              {Kind::Check, kStartupHints, "Hints at start-up"},
              {Kind::Check, kSimpleMouse, "Simple-mouse navigation", SameLine},
              {Kind::Check, kDragMouse, "Drag-mouse navigation", SameLine},
              {Kind::Button, kEditHints, "&Edit Hints..."},
              {Kind::Button, kSaveProject, "&Save project", SameLine},
              {Kind::Button, kCreate, "&Create\nCD Content", SameLine},
              {Kind::Button, ID_HELP, "&Help...", SameLine},
              {Kind::Button, kAbout, "About...", SameLine},
              {Kind::Button, IDCANCEL, "Cl&ose", SameLine}},
             parent) {
  BindText(kWorld, worldPath, kTextLimit);
  BindText(kProject, projectPath, kTextLimit);
  BindText(kIcon, iconPath, kTextLimit);
  BindText(kTitle, title, kTextLimit);
  BindInt(kLeft, left);
  BindInt(kTop, top);
  BindInt(kRight, right);
  BindInt(kBottom, bottom);
  BindRadio(kFullScreen, rectangleChoice);
  BindCheck(kAllowEdit, allowEdit);
  BindCheck(kAllowSave, allowSave);
  BindCheck(kAllowNewWorld, allowNewWorld);
  BindCheck(kStartupHints, startupHints);
  BindCheck(kSimpleMouse, simpleMouse);
  BindCheck(kDragMouse, dragMouse);
  // The rectangle's edits are closed while the window is full screen: they never block a save.
  KeepClosedFields();

  OnCommand(kChooseWorld, [this] { ChooseWorld(); });
  OnCommand(kChooseIcon, [this] { ChooseIcon(); });
  OnCommand(kOpenProject, [this] { OpenProject(); });
  OnCommand(kSaveProject, [this] {
    if (SaveProject()) MessageBox(this, "Lumbrix project saved OK", kCaption);
    else MessageBox(this, kCannotWriteProject, kError);
  });
  OnCommand(kCreate, [this] { CreateContent(); });
  OnCommand(kFullScreen, [this] { ShowRectangleChoice(); });
  OnCommand(kSpecify, [this] { ShowRectangleChoice(); });
  // This list is not bound to a field, so its text goes into project_ at once and SaveProject has
  // nothing to copy. A negative row means no selection and leaves the stored name alone.
  OnChange(kGraphics, [this] {
    if (const int row = CurSel(kGraphics); row >= 0) project_.graphicsLibrary = ItemText(kGraphics, row);
  });
  // The check boxes are bound as well; storing each click here keeps Project() current between
  // saves. SaveProject later sets the same members from the bound fields.
  OnCommand(kAllowEdit, [this] { StoreCheck(kAllowEdit, project_.allowEdit); });
  OnCommand(kAllowSave, [this] { StoreCheck(kAllowSave, project_.allowSave); });
  OnCommand(kAllowNewWorld, [this] { StoreCheck(kAllowNewWorld, project_.allowNewWorld); });
  OnCommand(kStartupHints, [this] { StoreCheck(kStartupHints, project_.startupHints); });
  OnCommand(kSimpleMouse, [this] { StoreCheck(kSimpleMouse, project_.simpleMouse); });
  OnCommand(kDragMouse, [this] { StoreCheck(kDragMouse, project_.dragMouse); });
  OnCommand(kNormalizer, [this] { StartProgram("worldpacker", "Cannot read Normalizer program file"); });
  OnCommand(kEditHints, [this] { StartProgram("tippad", "Cannot read Hints and Tips Editor program file"); });
  OnCommand(ID_HELP, [this] {
    MakerHelp help(this);
    help.Run();
  });
  OnCommand(kAbout, [this] { common::ShowAbout(AboutText(), this); });
}

// Puts the defaults on screen. The library's name and the selected row are set together so that
// project_ holds a name even if the user never touches the list. ShowRectangleChoice comes last
// because it reads the radio button that UpdateData(false) has just set.
void MakerDialog::OnInitDialog() {
  project_.graphicsLibrary = kGraphicsLibraries[0];
  SetCurSel(kGraphics, 0);
  UpdateData(false);
  ShowRectangleChoice();
}

// Opens the four edge fields only while the rectangle is chosen. It asks the control, not
// rectangleChoice, so after a change to the fields it must follow UpdateData(false).
void MakerDialog::ShowRectangleChoice() {
  const bool specified = IsChecked(kSpecify);
  for (int id : {kLeft, kTop, kRight, kBottom}) Enable(id, specified);
}

void MakerDialog::StoreCheck(int id, int& field) { field = IsChecked(id) ? 1 : 0; }

// Takes a new world and renames the project after it. The controls are read first, since the
// closing UpdateData(false) would otherwise overwrite what the user had typed with older field
// values. Cancelling, or picking a world that is not normalised, changes neither path.
void MakerDialog::ChooseWorld() {
  UpdateData(true);
  const BrowseResult chosen = Browse(this, "Select a normalized TALVO World", "TALVO world files (*.rwq)", "*.rwq",
                                     worldPath, RSGetWorldDir);
  if (chosen.path.empty()) return;
  if (!chosen.normalised) {
    MessageBox(this, "This world is not normalized.\nPlease normalize this world\nor select another.",
               "Lumbrix - world selection");
    return;
  }
  worldPath = chosen.path;
  // Any earlier project path is replaced, which puts the project in the world's folder, as
  // CreateContent demands: "/w/castle.rwq" gives "/w/castle.rmu".
  projectPath = WithEnding(worldPath, ".rmu");
  UpdateData(false);
  ShowRectangleChoice();
}

void MakerDialog::ChooseIcon() {
  UpdateData(true);
  const BrowseResult chosen = Browse(this, "Select an icon for your CD/DVD", "Windows icon and bmp files (*.ico,*.bmp)",
                                     "*.ico;*.bmp", iconPath, RSGetMediaDir);
  if (chosen.path.empty()) return;
  iconPath = chosen.path;
  UpdateData(false);
  ShowRectangleChoice();
}

void MakerDialog::OpenProject() {
  UpdateData(true);
  const BrowseResult chosen = Browse(this, "Select a TALVO Menu project", "TALVO menu project (*.rmu)", "*.rmu",
                                     projectPath, RSGetWorldDir);
  if (chosen.path.empty()) return;
  projectPath = chosen.path;
  // Read into a local, so that a file that cannot be read leaves project_ as it was.
  RMUProject read;
  if (!RMUReadProject(projectPath.c_str(), &read)) {
    UpdateData(false);
    MessageBox(this, "Cannot read TALVO Menu project file", kError);
    return;
  }
  // Takes the whole record, including a graphics library that the list does not offer: such a name
  // stays in project_ and is saved again unless the user picks a row.
  project_ = read;
  // For a project "/d/demo.rmu" that names just "demo.rwq", the world becomes "/d/demo.rwq".
  worldPath = read.worldPath;
  // A world named without a folder lies beside its project (as in the demo an install ships).
  if (!worldPath.empty() && FolderOf(worldPath).empty()) worldPath = FolderOf(projectPath) + worldPath;
  iconPath = read.iconFile;
  title = read.title;
  left = read.left;
  top = read.top;
  right = read.right;
  bottom = read.bottom;
  // Turns the flag into the index of the radio button: nonzero selects the first, full screen.
  rectangleChoice = read.fullScreen ? 0 : 1;
  allowEdit = read.allowEdit;
  allowSave = read.allowSave;
  allowNewWorld = read.allowNewWorld;
  startupHints = read.startupHints;
  simpleMouse = read.simpleMouse;
  dragMouse = read.dragMouse;
  UpdateData(false);
  ShowRectangleChoice();
  // The render library the project names is shown as chosen, when it is one of the list's.
  if (const int row = FindExact(kGraphics, read.graphicsLibrary); row >= 0) SetCurSel(kGraphics, row);
}

// Checks the input, fills project_ from the fields and writes it. False means a field was not
// accepted, the rectangle has no size, there is no path to save to, or the write failed.
bool MakerDialog::SaveProject() {
  if (!UpdateData(true)) return false;
  // Only 1 means the rectangle; any other value counts as full screen and skips the size check
  // below. With left 50, a right edge of 850 passes and one of 50 is refused.
  const bool fullScreen = rectangleChoice != 1;
  // A rectangle whose right edge is not right of its left (or bottom below its top) has no size.
  if (!fullScreen && (right <= left || bottom <= top)) {
    MessageBox(this, "The window's right edge must lie right of its left edge,\nand its bottom edge below its top.",
               "Lumbrix - save project");
    return false;
  }
  project_.layout = newproject::kLayout;
  project_.worldPath = worldPath;
  // Empty only when neither a project nor a world is named.
  const std::string file = ProjectFile();
  if (file.empty()) {
    MessageBox(this, "Please select a normalized World\nto seed your project.", "Lumbrix - save project");
    return false;
  }
  project_.projectFile = file;
  project_.worldName = LastElement(worldPath);
  project_.iconFile = iconPath;
  project_.title = title;
  project_.left = left;
  project_.top = top;
  project_.right = right;
  project_.bottom = bottom;
  project_.fullScreen = fullScreen ? 1 : 0;
  project_.startupHints = startupHints;
  project_.allowEdit = allowEdit;
  project_.allowNewWorld = allowNewWorld;
  project_.allowSave = allowSave;
  project_.dragMouse = dragMouse;
  project_.simpleMouse = simpleMouse;
  // Makes a name derived from the world the dialog's own: it shows in the project field, and
  // CreateContent passes it on.
  projectPath = file;
  // The controls are refreshed whether or not the write succeeded; only the result tells the
  // caller.
  const bool saved = RMUWriteProject(file.c_str(), project_) == 1;
  UpdateData(false);
  ShowRectangleChoice();
  return saved;
}

// A project path that is set wins; the world's name serves only when it is empty. With both empty
// the result is "".
std::string MakerDialog::ProjectFile() const {
  return projectPath.empty() && !worldPath.empty() ? WithEnding(worldPath, ".rmu") : projectPath;
}

// Runs its checks in an order that writes nothing too early: the folders are compared before the
// project is saved, and the disc's content is started only after the save and once the bin folder
// is known.
void MakerDialog::CreateContent() {
  if (!UpdateData(true)) return;
  if (worldPath.empty()) {
    MessageBox(this, "Please select a normalized world file", kError);
    return;
  }
  // The player finds the world beside its project: the content goes into the world's folder only.
  const std::string folder = FolderOf(ProjectFile());
  // A world given as a bare name has an empty folder and is refused here too.
  if (!SameFolder(folder, FolderOf(worldPath))) {
    MessageBox(this, "The project must be saved in the world's folder:\n" + FolderOf(worldPath) +
                         "\nNo CD content was created.",
               kError);
    return;
  }
  // CreateDiscContent expects the project to be in the folder already, and this call also sets the
  // projectPath handed to it.
  if (!SaveProject()) {
    MessageBox(this, kCannotWriteProject, kError);
    return;
  }
  const std::string bin = InstallFolder(RSGetBinDir);
  if (bin.empty()) {
    MessageBox(this, "Cannot obtain bin folder name.\nCheck installation", kError);
    return;
  }
  // The values follow the member order of DiscRequest: folder, project, icon, bin, media. All are
  // strings, so the compiler would not notice two being swapped.
  const std::vector<std::string> failed =
      CreateDiscContent({folder, projectPath, iconPath, bin, InstallFolder(RSGetMediaDir)});
  if (failed.empty()) {
    MessageBox(this,
               "CD content creation complete. Now you should copy\nthe contents (all files and folders) of the "
               "normalized folder to CD/DVD.",
               kCaption);
    return;
  }
  // Each name starts with its own line break, so the files stand one per line under the message.
  std::string list;
  for (const std::string& file : failed) list += "\n" + file;
  MessageBox(this, "The CD content is not complete. These files could not be written or copied:" + list, kError,
             MB_OK | MB_ICONEXCLAMATION);
}

// Starts one of the install's programs by name and reports what went wrong. The caller supplies
// the text for a missing program, as it names the tool in the user's words; the other messages are
// shared.
void MakerDialog::StartProgram(const char* name, const char* missing) {
  switch (common::StartInstalledProgram(name, {})) {
    case common::ProgramStart::Started:
    case common::ProgramStart::Refused:  // told why
      return;
    case common::ProgramStart::NoInstall:
      MessageBox(this, "Cannot obtain bin folder name.\nCheck installation", kError);
      return;
    case common::ProgramStart::Missing:
      MessageBox(this, missing, kError);
      return;
    case common::ProgramStart::Failed:
      MessageBox(this, std::string("Cannot start ") + name, kError);
      return;
  }
}

// Fixed text, a link and an OK button. The link is a custom control, so the dialog is given a
// function that builds the widget under the parent it receives.
MakerHelp::MakerHelp(QWidget* parent)
    : Dialog(142, "Lumbrix Help",
             {{Kind::Label, IDC_STATIC,
               "1. Normalize your world with the Normalizer.\n"
               "2. Select the normalized world (in its \"_1\" folder).\n"
               "3. Choose the icon, title, window and what the user may do.\n"
               "4. Save the project, then Create CD Content.\n"
               "5. Copy everything in the normalized folder to the CD or DVD.\n"
               "On the disc, run-lumbrix.sh starts the presentation."},
              {Kind::Custom, kLink, "", 0,
               [](QWidget* parent) {
                 auto* link = new CRHyperLink(parent);
                 link->setText("The Lumbrix manual online");
                 link->HPSetLinkType(CRHyperLink::HP_TARGET);
                 link->HPSetLinkTarget(kManualAddress);
                 // Static because HPSetCursor is given a pointer: the cursor outlives this
                 // function and serves every later opening. It is made on first use, when the
                 // QApplication that a QCursor needs already exists.
                 static const QCursor hand(Qt::PointingHandCursor);
                 link->HPSetCursor(&hand);
                 return link;
               }},
              {Kind::Button, IDOK, "OK", Default}},
             parent) {}

}  // namespace lumbrixmaker
