/*
 * Carries an item from its record into the eight wizard pages and back, and decides which fields
 * its kind and shape leave open to change. IWRunWizard creates the pages, publishes pointers to
 * them in the state that Glyph returns, fills them, runs the sheet and copies them back only after
 * Finish. The two copying functions and the rule check take the pages from that shared state and
 * not from arguments, so they must run while the pages are published; a page whose pointer is null
 * is skipped.
 */
#include "wizard.h"

#include <cstdio>
#include <memory>

#include "common/about.h"
#include "corekit/filetypes.h"
#include "pages.h"
#include "recordkit/itemprop.h"

namespace glyphsmith {

namespace {

// N is taken from the array itself, so the size can't be given wrongly. Text longer than N - 1
// characters is cut, and the field is terminated either way.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

bool EndsWith(const std::string& name, const char* ending) {
  return RUFileHasEnding(name.c_str(), ending) == 1;
}

bool IsArchitecture(int kind) { return kind == kWall || kind == kFloor || kind == kCeiling; }

}  // namespace

CIWizard::CIWizard() : PropertySheet("Icon Wizard") {
  OnCommand(platform::ui::ID_HELP, [this] { common::OpenHelp(this); });
}

// One instance serves the whole process and is created on the first call. It is returned by
// reference, so callers can change or replace it.
Process& Glyph() {
  static Process process;
  return process;
}

// The answer depends only on the arguments, so it can be checked without a wizard. A wall with
// "a.rsf" gets 0 for scale and 1 for sounds, and an ordinary item with "a.riq" also gets 0 for
// scale. Codes without a case get 0, which greys the field.
int MayChange(int code, int kind, const std::string& shape) {
  switch (code) {
    case kMayTexture: return shape.empty() || EndsWith(shape, ".rav");
    case kMaySelectedShape: return !shape.empty();
    case kMayFootprint:
    case kMayTarget:
    case kMayShape: return !IsArchitecture(kind);
    case kMayScale: return !IsArchitecture(kind) && !EndsWith(shape, ".riq");
    case kMaySounds: return kind != kFloor && kind != kCeiling;
    case kMayFootprintButton: return kind == kWall;
    default: return 0;
  }
}

int IWMayChange(int code) {
  const Process& p = Glyph();
  // Before a sheet exists the rules are those of an ordinary item without a shape: the target may
  // be changed, the selected shape may not.
  if (!p.sheet) return MayChange(code, kOrdinary, {});
  // The selected-state shape follows the shape page's own file, not the one last left there.
  const std::string& shape = code == kMaySelectedShape && p.shape ? p.shape->shapeFile : p.sheet->shapeFile;
  return MayChange(code, p.sheet->itemKind, shape);
}

// Returns 1 after Finish and 0 for any other way out, in which case the record is left as it was.
int IWRunWizard(CIWizard* sheet, CItemProp* record, int openMode) {
  Process& p = Glyph();
  auto intro = std::make_unique<CIconIntro>();
  auto file = std::make_unique<CIconFile>();
  auto shape = std::make_unique<CIconShape>();
  auto size = std::make_unique<CIconSize>();
  auto light = std::make_unique<CIconLight>();
  auto text = std::make_unique<CIconText>();
  auto sound = std::make_unique<CIconSound>();
  auto create = std::make_unique<CIconCreate>();
  // Replaces the whole state, so the icon type list and the temporary value have to be passed on
  // from the old one or they would be lost. The pointers are matched by position and must follow
  // the order of the members.
  p = Process{sheet, intro.get(), file.get(), shape.get(), size.get(), light.get(), text.get(),
              sound.get(), create.get(), p.types, p.temporary};
  for (platform::ui::PropertyPage* page : {static_cast<platform::ui::PropertyPage*>(intro.get()),
                                           static_cast<platform::ui::PropertyPage*>(file.get()),
                                           static_cast<platform::ui::PropertyPage*>(shape.get()),
                                           static_cast<platform::ui::PropertyPage*>(size.get()),
                                           static_cast<platform::ui::PropertyPage*>(light.get()),
                                           static_cast<platform::ui::PropertyPage*>(text.get()),
                                           static_cast<platform::ui::PropertyPage*>(sound.get()),
                                           static_cast<platform::ui::PropertyPage*>(create.get())})
    sheet->AddPage(page);
  // The pages must be published by now, because this finds them through Glyph; with null pointers
  // it would fill nothing and the wizard would open blank.
  IWRecordToPages(record, openMode);
  sheet->SetWizardMode();
  const bool finished = sheet->Run() == platform::ui::ID_WIZFINISH;
  // Has to come before the pointers are cleared, or the user's changes would be skipped without
  // any error.
  if (finished) IWPagesToRecord(record);
  // The pages are destroyed when this function returns, so the shared state must not keep their
  // addresses. The sheet belongs to the caller and its pointer stays.
  p.intro = nullptr;
  p.file = nullptr;
  p.shape = nullptr;
  p.size = nullptr;
  p.light = nullptr;
  p.text = nullptr;
  p.sound = nullptr;
  p.create = nullptr;
  return finished ? 1 : 0;
}

int IWRecordToPages(CItemProp* record, int openMode) {
  Process& p = Glyph();
  const CItemProp& r = *record;
  const bool existing = openMode == kExistingItem;
  // A new item starts with these texts blank whatever the record holds. Fields that don't go
  // through this or test for an existing item, such as the icon type list, the dimension lists and
  // the light, come from the record in both modes.
  auto text = [existing](const char* field) { return existing ? std::string(field) : std::string(); };
  const bool statements = r.shapeType == kOrdinary || r.shapeType == kWithStatements;

  if (CIconFile* f = p.file) {
    f->title = text(r.title);
    f->workingFolder = text(r.workingFolder);
    f->command = text(r.command);
    f->target = text(r.target);
    f->listFile = r.iconTypeFile;
    f->iconType = text(r.iconType);
    f->channel = r.streamItemChannel;
    f->commandId = r.streamCommand;
    f->sizeCheck = r.sizeCheck;
  }
  if (CIconShape* s = p.shape) {
    s->shapeFile = text(r.shapeFile);
    s->selectedShape = text(r.selectedShapeFile);
    s->worldDimensions = r.worldDimensions;
    s->roomDimensions = r.roomDimensions;
    s->dimensions = r.dimensions;
    s->footprint = existing ? r.footprintDetail : 1;
    s->centreOfGravity = existing ? r.centreOfGravity : 0;
    s->profiled = existing ? r.panelEnabled : 0;
    s->profileAcross = existing ? r.panelAcross : 0.5f;
    s->profileUp = existing ? r.panelUp : 0.5f;
    s->profileDepth = existing ? r.panelDepth : 0.0f;
    s->profileMultiplier = existing ? r.panelMultiplier : 1;
  }
  if (CIWizard* sheet = p.sheet) {
    sheet->shapeFile = text(r.shapeFile);
    // A new item is treated as ordinary by the rules, even if the record has another kind.
    sheet->itemKind = existing ? r.shapeType : kOrdinary;
  }
  if (CIconSize* s = p.size) s->scale = existing ? r.scale : 1.0f;
  if (CIconLight* l = p.light) {
    l->lightOn = r.lightOn;
    l->colour = static_cast<uint32_t>(r.lightColor);
    l->attenuation = r.lightAttenuation;
    l->spread = r.lightSpread;
    l->shape = r.lightShape;
    l->cubeVisible = r.lightCubeVisible;
    l->itemKind = r.shapeType;
    l->note = r.worldDynamicLight == 1 ? "Dynamic lighting is ON for this world (change via World Wizard)"
                                       : "Dynamic lighting is OFF for this world (change via World Wizard)";
  }
  if (CIconText* t = p.text) {
    t->texture = text(r.textureFile);
    t->iconIndex = text(r.iconIndex);
    t->tileAcross = existing ? r.tileAcross : 1;
    t->tileDown = r.tileDown;
    t->itemKind = r.shapeType;
    // Three states: -1 where sky doesn't apply, otherwise 1 or 0. An existing ceiling with the sky
    // function gives 1, one without it gives 0, and a wall or a new item gives -1.
    t->sky = !existing || r.shapeType != kCeiling ? -1 : (r.function == kFunctionSky ? 1 : 0);
    t->worldLighting = existing ? r.worldDynamicLight : 0;
    t->noModulate = r.decalOrLight;
    t->stream = r.streamInterface;
    t->streamChannel = r.streamChannel;
    t->sampled = r.sampled;
    t->sampledType = r.sampledType;
    t->sampledDirection = r.sampledDirection;
    t->sampledDelay = r.sampledDelay;
    t->sampledDistance = r.sampledDistance;
    t->sampledWidth = r.sampledWidth;
    t->sampledHeight = r.sampledHeight;
    t->transparency = r.transparency;
    t->transparentColour = static_cast<uint32_t>(r.transparentColor);
    t->joined = r.tuv;
  }
  if (CIconSound* s = p.sound) {
    s->collision = text(r.collisionSound);
    s->selection = text(r.selectionSound);
    s->opening = text(r.openingSound);
    s->deletion = text(r.deletionSound);
    s->doorOffered = existing ? (statements ? 1 : 0) : 1;
    s->door = existing && r.function == kFunctionDoor ? 1 : 0;
    s->statementsAllowed = statements ? 1 : 0;
    // Kinds that can't have statements show an empty file name, and that empty name is also what
    // is written back on Finish.
    s->statementFile = existing && statements ? r.statementFile : "";
    // Starts at 0 even when the record asks for a reload, so the request isn't repeated each time
    // the item is edited.
    s->forceReload = 0;
    // The page asks the opposite of what the record stores: 0 in the record ticks the pause, and
    // any other number clears it.
    s->pauseInactive = !existing || r.runWhileAway == 0 ? 1 : 0;
  }
  // The page on show takes the new values at once; the others show them when they become active.
  if (p.sheet && p.sheet->ActivePage()) p.sheet->ActivePage()->UpdateData(false);
  return 1;
}

// Fields that aren't copied here keep what the record held, such as the item's kind and the
// world's lighting. That is why the caller must pass the same record that filled the pages.
int IWPagesToRecord(CItemProp* record) {
  const Process& p = Glyph();
  CItemProp& r = *record;
  if (const CIconFile* f = p.file) {
    CopyText(r.title, f->title);
    CopyText(r.workingFolder, f->workingFolder);
    CopyText(r.command, f->command);
    // Must stand before the copy below, which overwrites the old target; after it the change could
    // no longer be seen.
    if (f->target != r.target) r.recordedSize = -1;  // another program: its size is not known
    CopyText(r.target, f->target);
    r.sizeCheck = f->sizeCheck;
    CopyText(r.iconType, f->iconType);
    CopyText(r.iconTypeFile, f->listFile);
    r.streamItemChannel = f->channel;
    r.streamCommand = f->commandId;
  }
  if (const CIconShape* s = p.shape) {
    CopyText(r.shapeFile, s->shapeFile);
    CopyText(r.selectedShapeFile, s->selectedShape);
    CopyText(r.dimensions, s->dimensions);  // the world's and room's lists are only shown
    r.footprintDetail = s->footprint;
    r.centreOfGravity = s->centreOfGravity;
    r.panelEnabled = s->profiled;
    r.panelAcross = s->profileAcross;
    r.panelUp = s->profileUp;
    r.panelDepth = s->profileDepth;
    r.panelMultiplier = s->profileMultiplier;
  }
  if (const CIconSize* s = p.size) r.scale = s->scale;
  if (const CIconLight* l = p.light) {
    r.lightOn = l->lightOn;
    r.lightColor = static_cast<int32_t>(l->colour);
    r.lightAttenuation = l->attenuation;
    r.lightSpread = l->spread;
    r.lightShape = l->shape;
    r.lightCubeVisible = l->cubeVisible;
  }
  if (const CIconText* t = p.text) {
    CopyText(r.textureFile, t->texture);
    CopyText(r.iconIndex, t->iconIndex);
    r.tileAcross = t->tileAcross;
    // Only a ceiling may gain or lose the sky function here. For another kind the function passes
    // through untouched.
    if (t->itemKind == kCeiling) {
      // A ceiling shown as sky that is turned off stops being sky, as a door stops being one.
      if (t->sky == 1)
        r.function = kFunctionSky;
      else if (r.function == kFunctionSky)
        r.function = kFunctionNone;
    }
    r.decalOrLight = t->noModulate;
    r.streamInterface = t->stream;
    r.streamChannel = t->streamChannel;
    r.sampled = t->sampled;
    r.sampledType = t->sampledType;
    r.sampledDirection = t->sampledDirection;
    r.sampledDelay = t->sampledDelay;
    r.sampledDistance = t->sampledDistance;
    r.sampledWidth = t->sampledWidth;
    r.sampledHeight = t->sampledHeight;
    r.transparency = t->transparency;
    r.transparentColor = static_cast<int32_t>(t->transparentColour);
    r.tileDown = t->tileDown;
    r.tuv = t->joined;
  }
  if (const CIconSound* s = p.sound) {
    CopyText(r.collisionSound, s->collision);
    CopyText(r.selectionSound, s->selection);
    CopyText(r.openingSound, s->opening);
    CopyText(r.deletionSound, s->deletion);
    // Runs after the texture page's part and so has the last word. An unticked door clears only
    // the door function, so a ceiling that was just made sky keeps it.
    if (s->door == 1)
      r.function = kFunctionDoor;
    else if (r.function == kFunctionDoor)
      r.function = kFunctionNone;
    CopyText(r.statementFile, s->statementFile);
    r.IPSetForceReload(s->forceReload);
    // Turns the pause back into the record's sense and leaves only 0 or 1: a record that came in
    // with 5 goes out with 1.
    r.runWhileAway = s->pauseInactive ? 0 : 1;
  }
  return 1;
}

}  // namespace glyphsmith
