/*
 * Builds the room wizard's pages and runs their buttons, checks and dialogs. Bound members carry
 * the data: UpdateData(true) reads the controls into them and fails on input it cannot take,
 * UpdateData(false) shows them again. A handler that changes a bound field therefore reads first,
 * changes the member and shows last, so text typed into the page's other fields survives. Which
 * fields are open comes mainly from RWIsFieldGroupOpen, asked anew when a page becomes active.
 * Room() is the shared state, giving access to the running sheet, whose parent kind and wall
 * connection the shape page uses. Leaving a page is refused by returning -1 and allowed by
 * returning 0.
 */
#include "pages.h"

#include "common/about.h"
#include "common/browsefile.h"
#include "common/iconextra.h"
#include "common/installfolder.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "dialogs.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"
#include "wizard.h"

namespace spacesmith {

using namespace platform::ui;

namespace {

// The total is part of the text, so adding a page means changing it here as well as the numbers
// the constructors pass. Page 2 gives "Room Wizard  [Page 2 of 7]".
std::string PageCaption(int number) {
  // The first page's caption ends in a blank, as the room wizard has always shown it.
  return "Room Wizard  [Page " + std::to_string(number) + " of 7]" + (number == 1 ? " " : "");
}

Row Heading(const char* text) { return {Kind::Label, IDC_STATIC, text}; }

const std::vector<FileFilter> kTextureFilters = {
    {"Picture Bearing Files (*.bmp,*.dib,*.ico,*.exe,*.dll,*.cpl)", "*.bmp;*.dib;*.ico;*.exe;*.dll;*.cpl;*.anb"},
    {"Bitmap Files (*.bmp)", "*.bmp"},
    {"Icon Bearing Files (*.ico,*.exe,*.dll,*.cpl)", "*.ico;*.exe;*.dll;*.cpl"},
};
const std::vector<FileFilter> kSoundFilters = {{"Sound Effect Files (*.wav)", "*.wav"}};

// A path the record cannot hold whole is refused rather than cut into another file's name.
bool FitsTheRecord(QWidget* parent, const std::string& path) {
  // The limit itself still fits: a path of 260 characters passes and one of 261 is refused with
  // the message below.
  if (path.size() <= static_cast<size_t>(kPathLimit)) return true;
  MessageBox(parent, "This path is longer than " + std::to_string(kPathLimit) +
                         " characters, so the room cannot keep it:\n" + path,
             "Room Wizard", MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// One "Browse..." of a page: the chosen path, or nothing (cancelled or refused).
std::optional<std::string> Browse(QWidget* parent, const std::string& title, std::vector<FileFilter> filters,
                                  const std::string& current) {
  auto chosen = common::BrowseFile(parent, title, std::move(filters), current, RSGetMediaDir, Room().temporary);
  if (!chosen || !FitsTheRecord(parent, *chosen)) return std::nullopt;
  return chosen;
}

}  // namespace

// ---- welcome

CRWHead::CRWHead()
    : PropertyPage(157, PageCaption(1),
                   {Heading("WELCOME  TO  THE  ROOM  WIZARD"),
                    {Kind::Label, IDC_STATIC,
                     "This wizard sets up a room: its name and folder, its shape, textures, sounds and door."},
                    {Kind::Button, kAbout, "&About..."}}) {
  OnCommand(kAbout, [this] { common::ShowAbout("Room Wizard", this); });
}

// There is no page before this one, so Back is not offered.
void CRWHead::OnSetActive() { Sheet()->SetWizardButtons(PSWIZB_NEXT); }

// ---- name

CRWName::CRWName()
    : PropertyPage(144, PageCaption(2),
                   {Heading("GIVE  YOUR  ROOM  A  NAME"),
                    {Kind::Label, IDC_STATIC, "Room name"},
                    {Kind::Edit, kRoomName, ""},
                    {Kind::Label, IDC_STATIC, "Folder whose files become the room's icons"},
                    {Kind::Edit, kFolder, ""},
                    {Kind::Button, kBrowseFolder, "Browse...", SameLine},
                    {Kind::Button, kAdvancedFolder, "Advanced..."}}) {
  KeepClosedFields();
  // The limits given to the bindings are those of the record's fields, 64 characters for the name
  // and 260 for the folder.
  BindText(kRoomName, roomName, kRoomNameLimit);
  BindText(kFolder, folder, kPathLimit);
  OnCommand(kBrowseFolder, [this] { Browse(); });
  OnCommand(kAdvancedFolder, [this] { Advanced(); });
}

// The members may have been filled or changed since the page was last shown, so they are put into
// the controls on every activation.
void CRWName::OnSetActive() {
  UpdateData(false);
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

// Serves both Next and Back, so an empty name holds the user on this page in either direction. The
// focus goes to the name field so that it can be filled in at once.
int CRWName::Leave() {
  if (!UpdateData(true)) return -1;
  if (!roomName.empty()) return 0;
  MessageBox(this, "You have to give your room a name.", "Giving your room a name", MB_OK);
  SetFocus(kRoomName);
  return -1;
}

// Uses the folder chooser directly instead of the file-local Browse helper, which picks files, and
// so has to make the length check itself.
void CRWName::Browse() {
  if (!UpdateData(true)) return;
  FileRequest request;
  request.mode = FileRequest::Mode::Folder;
  request.title = "Select a folder for this room.";
  request.initial = folder;
  auto chosen = ChooseFile(this, request);
  // Cancelling, an empty answer and a path too long for the record all leave the folder as it was.
  if (!chosen || chosen->empty() || !FitsTheRecord(this, *chosen)) return;
  folder = *chosen;
  UpdateData(false);
}

// The dialog gets the folder field as its starting text and replaces it with a display name only
// on OK. The page is read first so that a room name typed just before is not overwritten by the
// final UpdateData(false).
void CRWName::Advanced() {
  if (!UpdateData(true)) return;
  CRWFolder dialog(this);
  dialog.text = folder;
  if (dialog.Run() != IDOK) return;
  folder = dialog.text;
  UpdateData(false);
}

// ---- shape

CRWShape::CRWShape()
    : PropertyPage(145, PageCaption(3),
                   {Heading("GIVE  YOUR  ROOM  A  SHAPE"),
                    {Kind::Label, IDC_STATIC, "Number of walls (3 to 32)"},
                    {Kind::Edit, kWalls, "", SameLine},
                    {Kind::Label, IDC_STATIC, "Wall length"},
                    {Kind::Edit, kLength, "", SameLine},
                    {Kind::Label, IDC_STATIC, "Wall height"},
                    {Kind::Edit, kHeight, "", SameLine},
                    {Kind::Button, kProperties, "Properties..."},
                    {Kind::Button, kDimensions, "D-Context...", SameLine}}) {
  KeepClosedFields();
  BindInt(kWalls, walls, 3, 32);
  // The fields take what a world file's room may hold.
  BindFloat(kLength, length, kRoomShortestWall, kRoomLongestWall);
  BindFloat(kHeight, height, 0.01f, kRoomHighestWall);
  OnCommand(kProperties, [this] { Properties(); });
  OnCommand(kDimensions, [this] { Dimensions(); });
}

// The values are shown before the rule is applied, so closed fields also display what the room
// holds.
void CRWShape::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  UpdateData(false);
  ApplyFieldRule();
}

// Height depends on the sizes group alone, while wall count and length also close when the parent
// kind is 2 or 3, a floor or a ceiling. With the group open and parent kind 2, for example, only
// the height can be edited. A missing sheet counts as no such parent.
void CRWShape::ApplyFieldRule() {
  const bool open = RWIsFieldGroupOpen(kGroupSizes) == 1;
  const CRWizard* sheet = Room().sheet;
  const bool fromFloorOrCeiling = sheet && (sheet->parentKind == 2 || sheet->parentKind == 3);
  Enable(kHeight, open);
  Enable(kWalls, open && !fromFloorOrCeiling);
  Enable(kLength, open && !fromFloorOrCeiling);
}

void CRWShape::Properties() {
  if (!UpdateData(true)) return;
  // Only open fields are checked, because the user cannot correct a closed one. A closed wall
  // count still at its starting value 0 passes, while an open one must lie between 3 and 32.
  const bool valid = (!IsEnabled(kLength) || (length >= kRoomShortestWall && length <= kRoomLongestWall)) &&
                     (!IsEnabled(kHeight) || (height >= 0.01f && height <= kRoomHighestWall)) &&
                     (!IsEnabled(kWalls) || (walls >= 3 && walls <= 32));
  if (!valid) {
    MessageBox(this, "One or more fields contains invalid data. Please modify.", "Invalid data", MB_OK);
    return;
  }
  CRShapeExtra dialog(this);
  dialog.movement = movement;
  // The page keeps this as a float of 0.0 or 1.0 and the dialog as an int, so the cast loses
  // nothing. On the way back any non-zero value becomes 1.0.
  dialog.iconGravity = static_cast<int>(iconGravity);
  dialog.magnitude = gravity;
  dialog.maxSpeed = maxSpeed;
  // The dialog works with the complement of the stored value: the default 0.75 is shown as 0.25,
  // and line by line the same subtraction after OK turns 0.25 back into 0.75. Both conversions
  // have to stay in step.
  dialog.friction = 1.0f - friction;
  dialog.connection = connection;
  dialog.wallRow = wallRow;
  // The wall list only goes in. The user's choice comes back as connection and wallRow, so the
  // list is not copied after OK.
  dialog.wallList = wallList;
  dialog.profiled = profiled;
  dialog.across = across;
  dialog.up = up;
  dialog.depth = depth;
  dialog.multiplier = multiplier;
  // The dialog worked on copies, so returning here on Cancel leaves the page untouched.
  if (dialog.Run() != IDOK) return;
  movement = dialog.movement;
  iconGravity = dialog.iconGravity ? 1.0f : 0.0f;
  gravity = dialog.magnitude;
  connection = dialog.connection;
  wallRow = dialog.wallRow;
  maxSpeed = dialog.maxSpeed;
  friction = 1.0f - dialog.friction;
  profiled = dialog.profiled;
  across = dialog.across;
  up = dialog.up;
  depth = dialog.depth;
  multiplier = dialog.multiplier;
  // The sheet keeps its own copy of the connection. It is updated before the field rule runs, so
  // that the rule is applied with the new choice already in place.
  if (CRWizard* sheet = Room().sheet) sheet->connection = connection;
  ApplyFieldRule();  // joining a wall takes the sizes from it
}

// None of these values is bound to a control of the shape page, so there is no need to read the
// page before the dialog or to show it again afterwards.
void CRWShape::Dimensions() {
  CRWDimen dialog(this);
  dialog.roomDims = roomDims;
  dialog.worldDims = worldDims;
  dialog.skyDims = skyDims;
  dialog.copyToIcons = copyToIcons;
  if (dialog.Run() != IDOK) return;
  roomDims = dialog.roomDims;
  worldDims = dialog.worldDims;
  skyDims = dialog.skyDims;
  copyToIcons = dialog.copyToIcons;
}

// ---- textures

namespace {

// Ties together what differs between the three surfaces, so that one set of handlers can serve
// them all.
struct SurfaceControls {
  int edit, browse, smart;
  const char* title;
};
// Indexed by CRWTexture::Which, so the rows must stay in the order wall, ceiling, floor. A swapped
// row would bind one surface's controls to another's data.
constexpr SurfaceControls kSurfaceControls[] = {
    {kWallTexture, kBrowseWall, kSmartWall, "Select a texture for your wall"},
    {kCeilingTexture, kBrowseCeiling, kSmartCeiling, "Select a texture for your ceiling"},
    {kFloorTexture, kBrowseFloor, kSmartFloor, "Select a texture for your floor"},
};

// The icon of a picture file is the picture itself; of an icon-bearing file its first icon.
std::string IconIndexFor(const std::string& texture) {
  return RUFileHasEnding(texture.c_str(), ".bmp") == 1 ? "" : "0";
}

}  // namespace

CRWTexture::CRWTexture()
    : PropertyPage(150, PageCaption(4),
                   {Heading("ADD  TEXTURES  TO  YOUR  ROOM"),
                    {Kind::Label, IDC_STATIC, "Walls"},
                    {Kind::Edit, kWallTexture, ""},
                    {Kind::Button, kBrowseWall, "Browse...", SameLine},
                    {Kind::Button, kSmartWall, "Smart...", SameLine},
                    {Kind::Label, IDC_STATIC, "Ceiling"},
                    {Kind::Edit, kCeilingTexture, ""},
                    {Kind::Button, kBrowseCeiling, "Browse...", SameLine},
                    {Kind::Button, kSmartCeiling, "Smart...", SameLine},
                    {Kind::Check, kCeilingJoined, "make visible for joined rooms?"},
                    {Kind::Label, IDC_STATIC, "Floor"},
                    {Kind::Edit, kFloorTexture, ""},
                    {Kind::Button, kBrowseFloor, "Browse...", SameLine},
                    {Kind::Button, kSmartFloor, "Smart...", SameLine},
                    {Kind::Check, kFloorJoined, "make visible for joined rooms?"}}) {
  KeepClosedFields();
  surfaces[kCeiling].tileAcross = surfaces[kFloor].tileAcross = 0;  // the record's defaults
  for (int which : {kWall, kCeiling, kFloor}) {
    const SurfaceControls& c = kSurfaceControls[which];
    BindText(c.edit, surfaces[which].texture, kPathLimit);
    // The surface number is captured by value because the loop variable is gone by the time the
    // button is pressed.
    OnCommand(c.browse, [this, which] { Browse(static_cast<Which>(which)); });
    OnCommand(c.smart, [this, which] { Smart(static_cast<Which>(which)); });
  }
  // The join boxes have no binding, so their handlers store the state themselves: ticked is 2,
  // unticked is 1. The box is enabled only while the value is already 1 or 2, so a "not
  // applicable" -1 or 0 is not turned into a choice.
  OnCommand(kCeilingJoined, [this] {
    if (!UpdateData(true)) return;
    ceilingJoin = IsChecked(kCeilingJoined) ? 2 : 1;
  });
  OnCommand(kFloorJoined, [this] {
    if (!UpdateData(true)) return;
    floorJoin = IsChecked(kFloorJoined) ? 2 : 1;
  });
}

void CRWTexture::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // UpdateData does not cover the join boxes, so they are set by hand. Only 2 shows a tick; -1, 0
  // and 1 all show an empty box.
  SetChecked(kFloorJoined, floorJoin == 2);
  SetChecked(kCeilingJoined, ceilingJoin == 2);
  ApplyFieldRule();
  UpdateData(false);
}

// Sets each control's state from two sources: the textures group for wall and floor, and the join
// values for the two check boxes.
void CRWTexture::ApplyFieldRule() {
  const bool open = RWIsFieldGroupOpen(kGroupTextures) == 1;
  for (int which : {kWall, kFloor}) {
    const SurfaceControls& c = kSurfaceControls[which];
    for (int id : {c.edit, c.browse, c.smart}) Enable(id, open);
  }
  // The ceiling stays open whatever the textures group says, so OnWizardNext asks for a ceiling
  // texture even when wall and floor are closed.
  for (int id : {kCeilingTexture, kBrowseCeiling, kSmartCeiling}) Enable(id);
  Enable(kCeilingJoined, ceilingJoin == 1 || ceilingJoin == 2);
  Enable(kFloorJoined, floorJoin == 1 || floorJoin == 2);
}

int CRWTexture::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  // Only the textures the user may give are asked for.
  for (int which : {kWall, kCeiling, kFloor}) {
    // Surfaces are tried in the order wall, ceiling, floor, and the first open one without a
    // texture gets the message and the focus. Going Back does not make this check, so a
    // half-filled page can still be left that way.
    if (!IsEnabled(kSurfaceControls[which].edit) || !surfaces[which].texture.empty()) continue;
    MessageBox(this, "You must specify a texture.", "Specifying textures", MB_OK);
    SetFocus(kSurfaceControls[which].edit);
    return -1;
  }
  return 0;
}

void CRWTexture::Browse(Which which) {
  if (!UpdateData(true)) return;
  SurfaceTexture& s = surfaces[which];
  // The qualified name is needed because the member Browse hides the file-local function of the
  // same name.
  auto chosen = spacesmith::Browse(this, kSurfaceControls[which].title, kTextureFilters, s.texture);
  if (!chosen) return;
  s.texture = *chosen;
  // The old index belonged to the previous file, so it is replaced together with the texture.
  s.iconIndex = IconIndexFor(s.texture);
  UpdateData(false);
}

// Copies a surface's options into the texture dialog, runs it and copies them back. The reads must
// stay behind the IDOK test, since s and o refer straight to the page's data and Cancel has to
// leave it alone. An option added to one half needs its partner in the other.
void CRWTexture::Smart(Which which) {
  if (!UpdateData(true)) return;
  SurfaceTexture& s = surfaces[which];
  CRoomProp::Surface& o = s.options;
  CIconExtra options(this);
  options.IEInitialise();
  options.IESetReservedValue(worldLight);
  // Matches the starting values of the surfaces: 1 for a wall, and 0 for ceiling and floor as set
  // in the constructor.
  const int defaultTiling = which == kWall ? 1 : 0;
  options.IESetDefaultTilingLR(defaultTiling);
  options.IESetDefaultTilingUD(defaultTiling);
  options.IESetTilingLR(s.tileAcross);
  options.IESetTilingUD(o.tileDown);
  options.IESetNoModulate(o.decalOrLight);
  options.IESetIsTransparency(o.transparency);
  options.IESetTransparencyColor(static_cast<uint32_t>(o.transparentColor));
  options.IESetIsStreamInterface(o.streamInterface);
  options.IESetStreamChannelID(o.streamChannel);
  options.IESetIsSampledAnimation(o.sampled);
  options.IESetSampledAnimType(o.sampledType);
  options.IESetSampledAnimDirection(o.sampledDirection);
  options.IESetSampledAnimDelay(o.sampledDelay);
  options.IESetSampledAnimDistance(o.sampledDistance);
  options.IESetSampledAnimWidth(o.sampledWidth);
  options.IESetSampledAnimHeight(o.sampledHeight);
  options.IESetTextureFile(s.texture.c_str());
  options.IESetIconIndexText(s.iconIndex.c_str());
  options.IESetDefaultIconIndex(0);
  // Only a ceiling can be the sky. An unset -1 goes in as 0, and after OK the value is 0 or 1.
  if (which == kCeiling) options.IESetIsSkyFace(sky == 1 ? 1 : 0);
  if (options.DoModal() != IDOK) return;

  options.IEGetTilingLR(s.tileAcross);
  options.IEGetTilingUD(o.tileDown);
  options.IEGetNoModulate(o.decalOrLight);
  options.IEGetIsTransparency(o.transparency);
  // The dialog takes the colour as unsigned and the surface stores it signed, so it passes through
  // a local variable and is cast in both directions.
  uint32_t colour = 0;
  options.IEGetTransparencyColor(colour);
  o.transparentColor = static_cast<int32_t>(colour);
  options.IEGetIsStreamInterface(o.streamInterface);
  options.IEGetStreamChannelID(o.streamChannel);
  options.IEGetIsSampledAnimation(o.sampled);
  options.IEGetSampledAnimType(o.sampledType);
  options.IEGetSampledAnimDirection(o.sampledDirection);
  options.IEGetSampledAnimDelay(o.sampledDelay);
  options.IEGetSampledAnimDistance(o.sampledDistance);
  options.IEGetSampledAnimWidth(o.sampledWidth);
  options.IEGetSampledAnimHeight(o.sampledHeight);
  // Each buffer has one character more than its limit, for the terminating zero. If a getter
  // reports failure, the text is cleared instead of keeping the earlier one.
  char path[RU_MAX_PATH + 1] = "";
  char index[RU_MAX_ICONINDEX + 1] = "";
  s.texture = options.IEGetTextureFile(path) ? path : "";
  s.iconIndex = options.IEGetIconIndexText(index) ? index : "";
  // A wall has to be covered by at least one tile each way, so 0 becomes 1. Ceiling and floor keep
  // a 0, which is their default.
  if (which == kWall) {
    if (s.tileAcross < 1) s.tileAcross = 1;
    if (o.tileDown < 1) o.tileDown = 1;
  }
  if (which == kCeiling) sky = options.IEIsSkyFace() ? 1 : 0;
  UpdateData(false);
}

// ---- sounds

CRWSound::CRWSound()
    : PropertyPage(156, PageCaption(5),
                   {Heading("ADD  SOUNDS  TO  YOUR  ROOM"),
                    {Kind::Label, IDC_STATIC, "Sound on bumping into a wall"},
                    {Kind::Edit, kBumpSound, ""},
                    {Kind::Button, kBrowseBump, "Browse...", SameLine},
                    {Kind::Label, IDC_STATIC, "Sound on moving in the room"},
                    {Kind::Edit, kMoveSound, ""},
                    {Kind::Button, kBrowseMove, "Browse...", SameLine},
                    {Kind::Label, IDC_STATIC, "Background sound list"},
                    {Kind::Edit, kBackgroundSounds, ""},
                    {Kind::Button, kBrowseBackground, "Browse...", SameLine},
                    {Kind::Label, IDC_STATIC, "Average delay in frames (1 to 1000)"},
                    {Kind::Edit, kSoundDelay, "", SameLine}}) {
  KeepClosedFields();
  BindText(kBumpSound, bump, kPathLimit);
  BindText(kMoveSound, move, kPathLimit);
  BindText(kBackgroundSounds, background, kPathLimit);
  // The range is the one the label promises, 1 to 1000 frames.
  BindInt(kSoundDelay, delay, 1, 1000);
  OnCommand(kBrowseBump, [this] { Browse(kBumpSound); });
  OnCommand(kBrowseMove, [this] { Browse(kMoveSound); });
  OnCommand(kBrowseBackground, [this] { Browse(kBackgroundSounds); });
}

void CRWSound::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // Only the bump sound can be closed by the job; the other sounds and the delay are left as they
  // are.
  const bool open = RWIsFieldGroupOpen(kGroupBumpSound) == 1;
  Enable(kBumpSound, open);
  Enable(kBrowseBump, open);
  UpdateData(false);
}

// One handler serves the three buttons, with the id of the edit field telling them apart. Any id
// other than the bump or move field means the background list, so a new sound field needs its own
// case in both selections below.
void CRWSound::Browse(int edit) {
  if (!UpdateData(true)) return;
  // This is a reference to the page's member, so assigning the chosen path further down stores it
  // directly.
  std::string& sound = edit == kBumpSound ? bump : edit == kMoveSound ? move : background;
  std::optional<std::string> chosen;
  if (edit == kBumpSound)
    chosen = spacesmith::Browse(this, "Select a sound for wall collisions", kSoundFilters, sound);
  else if (edit == kMoveSound)
    chosen = spacesmith::Browse(this, "Select a sound for user movement", kSoundFilters, sound);
  else
    chosen = spacesmith::Browse(this, "Select a list of sounds for the background",
                                {{"TALVO Sound List File (*.rsl)", "*.rsl"}}, sound);
  if (!chosen) return;
  sound = *chosen;
  UpdateData(false);
}

// ---- door

namespace {
// The order follows the door styles and the rows of the drop list: up, down, left, right.
constexpr const char* kDoorStatementNames[] = {"_doorup", "_doordown", "_doorleft", "_doorright"};
}  // namespace

// Row 1 gives the media folder followed by "_doordown.rvc", and a row outside 0 to 3, such as -1,
// falls back to "_doorup.rvc". No separator is inserted, so the folder prefix has to end in one.
std::string DoorStatementFile(int row) {
  const std::string folder = common::InstallFolderPrefix(RSGetMediaDir);
  if (folder.empty()) return {};
  const char* name = row >= 0 && row <= 3 ? kDoorStatementNames[row] : kDoorStatementNames[0];
  return folder + name + ".rvc";
}

CRWDoor::CRWDoor()
    : PropertyPage(159, PageCaption(6),
                   {Heading("ADD  A  DOOR  TO  YOUR  ROOM"),
                    {Kind::Check, kAddDoor, "  Add a door into the new room?"},
                    {Kind::DropList, kDoorStyle, "Slides up\nSlides down\nSlides left\nSlides right"},
                    {Kind::Label, IDC_STATIC, "Door texture"},
                    {Kind::Edit, kDoorTexture, ""},
                    {Kind::Button, kBrowseDoor, "Browse...", SameLine}}) {
  KeepClosedFields();
  BindText(kDoorTexture, texture, kPathLimit);
  // Picking another direction changes the style and the statement file together, because the file
  // is chosen by the style.
  OnChange(kDoorStyle, [this] {
    style = SelectedStyle();
    ComposeStatementFile(CurSel(kDoorStyle));
  });
  OnCommand(kAddDoor, [this] { ToggleDoor(); });
  OnCommand(kBrowseDoor, [this] { Browse(); });
}

void CRWDoor::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  const bool open = RWIsFieldGroupOpen(kGroupDoor) == 1;
  Enable(kAddDoor, open);
  // The style is reset before ShowStyle, which derives the tick, the enabled fields and the list
  // row from it.
  if (!open) style = kNoDoor;  // only a new room gets a door
  ShowStyle(style);
}

// Does not return kNoDoor: with no row selected the answer is kSlidesUp. Whether there is a door
// at all is decided by adding_, not by the list.
int CRWDoor::SelectedStyle() const {
  const int row = CurSel(kDoorStyle);
  return row >= kSlidesDown && row <= kSlidesRight ? row : kSlidesUp;
}

void CRWDoor::ComposeStatementFile(int row) {
  std::string file = DoorStatementFile(row);
  if (!file.empty()) statementFile = std::move(file);  // without a media folder the old one stays
}

// Brings the whole page in line with a style. For kNoDoor the box is cleared, the door fields are
// closed and the list shows row 0; for style 2 the box is ticked and row 2 is selected.
void CRWDoor::ShowStyle(int s) {
  adding_ = s != kNoDoor ? 1 : 0;
  SetChecked(kAddDoor, adding_ != 0);
  for (int id : {kDoorStyle, kDoorTexture, kBrowseDoor}) Enable(id, adding_ != 0);
  SetCurSel(kDoorStyle, s >= kSlidesDown && s <= kSlidesRight ? s : 0);
  // Must follow SetCurSel, since the file is composed from the row now selected.
  ComposeStatementFile(CurSel(kDoorStyle));
  UpdateData(false);
}

void CRWDoor::ToggleDoor() {
  if (!UpdateData(true)) return;
  // adding_ still holds the state from before the click and is only updated by ShowStyle at the
  // end. Ticking with row 2 selected gives style 2. Unticking then gives -1 and puts the list back
  // to row 0, so ticking once more starts at "Slides up".
  if (adding_) {
    style = kNoDoor;  // the door is dropped
  } else {
    style = SelectedStyle();  // the door is added
    ComposeStatementFile(CurSel(kDoorStyle));
  }
  ShowStyle(style);
}

// Holds the user on the page, for Next and Back alike, while a door is wanted but has no texture.
// Without a door the texture may stay empty.
int CRWDoor::Leave() {
  if (!UpdateData(true)) return -1;
  if (!adding_ || !texture.empty()) return 0;
  MessageBox(this, "If you are adding a door you must specify a texture file.", "Add the door into the room", MB_OK);
  SetFocus(kDoorTexture);
  return -1;
}

void CRWDoor::Browse() {
  if (!UpdateData(true)) return;
  auto chosen = spacesmith::Browse(this, "Select a texture for your door.", kTextureFilters, texture);
  if (!chosen) return;
  texture = *chosen;
  UpdateData(false);
}

// ---- complete

CRWCreate::CRWCreate()
    : PropertyPage(146, PageCaption(7),
                   {Heading("COMPLETE"), {Kind::Label, IDC_STATIC, "Press Finish to hand the room back to your world."}}) {}

// The last page offers Finish in place of Next, and Back is kept so that earlier pages can still
// be changed.
void CRWCreate::OnSetActive() { Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH); }

}  // namespace spacesmith
