/*
 * Runs the room wizard over one room record. RWRunWizard creates the seven pages, registers them
 * in the static Process that Room() returns, fills them from the record when asked to, and runs
 * the sheet until it closes. Finish arrives in OnApplied, which copies the pages into the record
 * and then lets handBack accept or refuse it. The exchange functions take no page arguments: they
 * look the pages up through Room() and skip a null one, so pages must be registered before values
 * are exchanged. Folder names are translated between stored and shown form on the way.
 */
#include "wizard.h"

#include <memory>

#include "common/about.h"
#include "common/fieldtext.h"
#include "pages.h"
#include "recordkit/roomprop.h"

namespace spacesmith {

namespace {

// The record keeps value and the name page shows display. Both translators scan this one table, so
// a new row works in both directions as long as neither column repeats a text.
struct SpecialFolder {
  const char* value;
  const char* display;
};
constexpr SpecialFolder kSpecialFolders[] = {
    {"_desktop_", "Logical Desktop"},
    {"_control_panel_", "Control Panel"},
    {"_printers_", "Printers"},
};

// One surface's fields of the record, with its left-right tiling (kept apart in the record).
struct SurfaceFields {
  // References into the record: writing through them changes the record itself, and the arrays
  // keep their size in the type, which a char pointer would lose.
  char (&texture)[RK_TEXT];
  char (&icon)[RK_ICONINDEX];
  int& tileAcross;
  CRoomProp::Surface& options;
};

// Whatever is neither kWall nor kCeiling selects the floor. The result must not outlive r.
SurfaceFields Fields(CRoomProp& r, int which) {
  switch (which) {
    case CRWTexture::kWall: return {r.wallTexture, r.wallIcon, r.wallTileAcross, r.wallSurface};
    case CRWTexture::kCeiling: return {r.ceilingTexture, r.ceilingIcon, r.ceilingTileAcross, r.ceilingSurface};
    default: return {r.floorTexture, r.floorIcon, r.floorTileAcross, r.floorSurface};
  }
}

}  // namespace

CRWizard::CRWizard() : PropertySheet("Room Wizard") {
  OnCommand(platform::ui::ID_HELP, [] { common::OpenHelp(nullptr); });
}

// Built on the first call with null pointers. It is returned by reference because RWRunWizard
// replaces its contents.
Process& Room() {
  static Process process;
  return process;
}

// Tests name only the values that close a group, so an unset job or connection (-1) closes
// nothing. For kGroupSizes, a new room (1) that is not connected (1) gives 1; the same room
// connected (2) gives 0.
int FieldGroupOpen(int group, int job, int connection) {
  switch (group) {
    case kGroupSizes: return connection != kConnected && job != kThisRoom;
    case kGroupTextures:
    case kGroupBumpSound: return job != kThisRoom;
    case kGroupDoor: return job != kThisRoom && job != kDesktopRoom;
    default: return 0;
  }
}

// Computed from the sheet at the moment of the call and not stored, so ask again after job or
// connection changes.
int RWIsFieldGroupOpen(int group) {
  const CRWizard* sheet = Room().sheet;
  return sheet ? FieldGroupOpen(group, sheet->job, sheet->connection) : 0;
}

int RWFolderToDisplayName(const std::string& value, std::string& out) {
  out = value;
  for (const SpecialFolder& f : kSpecialFolders)
    if (value == f.value) out = f.display;
  return 1;
}

int RWDisplayNameToFolder(const std::string& text, std::string& out) {
  out = text;
  for (const SpecialFolder& f : kSpecialFolders)
    if (text == f.display) out = f.value;
  return 1;
}

bool CRWizard::OnApplied() {
  if (!record_) return true;
  // The record is written before handBack is asked, and a refusal does not restore it; the next
  // Finish copies the pages again.
  RWPagesToRecord(record_);
  return !handBack || handBack(*record_);
}

int RWRunWizard(CRWizard* sheet, CRoomProp* record, int mode) {
  Process& p = Room();
  // These pointers own the pages until the function returns; Process holds plain pointers to them.
  auto head = std::make_unique<CRWHead>();
  auto name = std::make_unique<CRWName>();
  auto shape = std::make_unique<CRWShape>();
  auto texture = std::make_unique<CRWTexture>();
  auto sound = std::make_unique<CRWSound>();
  auto door = std::make_unique<CRWDoor>();
  auto create = std::make_unique<CRWCreate>();
  // Must come before RWRecordToPages, which finds the pages here. The old temporary list is read
  // before the assignment and so carried over.
  p = Process{sheet, head.get(), name.get(), shape.get(), texture.get(), sound.get(), door.get(),
              create.get(), p.temporary};
  // The element type is spelled out because the seven pointer types differ and none could be
  // deduced.
  for (platform::ui::PropertyPage* page :
       std::initializer_list<platform::ui::PropertyPage*>{head.get(), name.get(), shape.get(), texture.get(),
                                                          sound.get(), door.get(), create.get()})
    sheet->AddPage(page);
  // Taken from the record in either mode, unlike connection, which only RWRecordToPages sets.
  sheet->job = record->wzy;
  sheet->parentKind = record->pit;
  if (mode == kRecordRead) RWRecordToPages(record);
  sheet->SetWizardMode();
  // Set just for the run: OnApplied copies nothing while this is null.
  sheet->record_ = record;
  const bool finished = sheet->Run() == platform::ui::ID_WIZFINISH;
  sheet->record_ = nullptr;
  // Drops the page pointers before the pages are destroyed. The sheet stays registered for
  // RWIsFieldGroupOpen, so it must live as long as that may be called.
  p = Process{sheet, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, p.temporary};
  return finished ? 1 : 0;
}

int RWRecordToPages(const CRoomProp* record) {
  Process& p = Room();
  // Fields() hands out writable references and so needs a non-const record; this function only
  // reads through them.
  CRoomProp& r = const_cast<CRoomProp&>(*record);
  if (CRWName* n = p.name) {
    n->roomName = r.name;
    RWFolderToDisplayName(r.folder, n->folder);
  }
  if (CRWShape* s = p.shape) {
    s->walls = r.walls;
    s->length = r.wallLength;
    s->height = r.wallHeight;
    s->movement = r.movementMode;
    s->iconGravity = r.gravity.x;
    s->gravity = r.gravity.y;
    s->thirdGravity = r.gravity.z;
    s->maxSpeed = r.maxSpeed;
    s->friction = r.friction;
    s->connection = r.joinMode;
    s->wallList = r.joinFile;
    s->copyToIcons = r.bon;
    s->worldDims = r.worldDimensions;
    s->roomDims = r.dimensions;
    s->skyDims = r.bsl;
    s->profiled = r.panelEnabled;
    s->across = r.panelAcross;
    s->up = r.panelUp;
    s->depth = r.panelDepth;
    s->multiplier = r.panelMultiplier;
  }
  // The sheet keeps its own copy because field groups are decided from the sheet, not from the
  // shape page.
  if (p.sheet) p.sheet->connection = r.joinMode;
  if (CRWTexture* t = p.texture) {
    for (int which : {CRWTexture::kWall, CRWTexture::kCeiling, CRWTexture::kFloor}) {
      const SurfaceFields f = Fields(r, which);
      SurfaceTexture& s = t->surfaces[which];
      s.texture = f.texture;
      s.iconIndex = f.icon;
      s.tileAcross = f.tileAcross;
      s.options = f.options;
    }
    t->sky = r.sky;
    t->ceilingJoin = r.ceilingJoin;
    t->floorJoin = r.floorJoin;
    t->worldLight = r.worldDynamicLight;
  }
  if (CRWSound* s = p.sound) {
    s->bump = r.hitSound;
    s->move = r.moveSound;
    s->background = r.backgroundSound;
    s->delay = r.soundDelay;
  }
  if (CRWDoor* d = p.door) {
    d->style = r.adt;
    d->texture = r.doorTexture;
    d->statementFile = r.doorStatements;
  }
  return 1;
}

int RWPagesToRecord(CRoomProp* record) {
  const Process& p = Room();
  CRoomProp& r = *record;
  using common::CopyField;
  if (const CRWName* n = p.name) {
    CopyField(r.name, n->roomName, kRoomNameLimit);
    // Translated into a local, so the page goes on showing the display name if the wizard stays
    // open.
    std::string folder;
    RWDisplayNameToFolder(n->folder, folder);
    CopyField(r.folder, folder);
  }
  if (const CRWShape* s = p.shape) {
    r.walls = s->walls;
    r.wallLength = s->length;
    r.wallHeight = s->height;
    r.movementMode = s->movement;
    // Order is x, y, z, matching the reading side: iconGravity is x and gravity is y.
    r.gravity = {s->iconGravity, s->gravity, s->thirdGravity};
    r.maxSpeed = s->maxSpeed;
    r.friction = s->friction;
    r.joinMode = s->connection;
    r.joinIndex = s->wallRow;
    r.bon = s->copyToIcons;
    CopyField(r.worldDimensions, s->worldDims);
    CopyField(r.dimensions, s->roomDims);
    CopyField(r.bsl, s->skyDims);
    r.panelEnabled = s->profiled;
    r.panelAcross = s->across;
    r.panelUp = s->up;
    r.panelDepth = s->depth;
    r.panelMultiplier = s->multiplier;
  }
  if (const CRWTexture* t = p.texture) {
    for (int which : {CRWTexture::kWall, CRWTexture::kCeiling, CRWTexture::kFloor}) {
      // The const covers the references, not what they refer to, so the copies below still reach
      // the record.
      const SurfaceFields f = Fields(r, which);
      const SurfaceTexture& s = t->surfaces[which];
      CopyField(f.texture, s.texture);
      CopyField(f.icon, s.iconIndex);
      f.tileAcross = s.tileAcross;
      f.options = s.options;
    }
    r.sky = t->sky;
    r.ceilingJoin = t->ceilingJoin;
    r.floorJoin = t->floorJoin;
  }
  if (const CRWSound* s = p.sound) {
    CopyField(r.hitSound, s->bump);
    CopyField(r.moveSound, s->move);
    CopyField(r.backgroundSound, s->background);
    r.soundDelay = s->delay;
  }
  if (const CRWDoor* d = p.door) {
    r.adt = d->style;
    CopyField(r.doorTexture, d->texture);
    CopyField(r.doorStatements, d->statementFile);
  }
  return 1;
}

}  // namespace spacesmith
