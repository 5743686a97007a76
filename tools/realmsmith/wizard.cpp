/*
 * Runs the eight-page world wizard and moves values between a world record and the pages.
 * WWRunWizard creates the pages, registers them in the one Process that Realm() returns, fills
 * them from the record and runs the sheet. Finish reaches OnApplied, which copies the pages back
 * into the record and lets handBack decide whether the sheet may close. The exchange functions
 * find the pages through Process, so they have to run while the pages are registered; a page whose
 * pointer is null is skipped.
 */
#include "wizard.h"

#include <memory>

#include "common/about.h"
#include "common/fieldtext.h"
#include "lighting.h"
#include "pages.h"
#include "recordkit/worldprop.h"

namespace realmsmith {

CWWizard::CWWizard() : PropertySheet("TALVO World Wizard") {
  OnCommand(platform::ui::ID_HELP, [this] { common::OpenHelp(this); });
}

// The instance is created on the first call and lives until the program ends, so everything that
// calls this shares one set of pointers.
Process& Realm() {
  static Process process;
  return process;
}

// Returning false keeps the wizard open. The pages are copied before handBack is asked, so after a
// refusal the record already holds their values, and the next Finish copies them again.
bool CWWizard::OnApplied() {
  CWorldProp* record = Realm().record;
  if (!record) return true;
  WWPagesToWorld(record);
  return !handBack || handBack(*record);
}

// The page objects belong to this function and the sheet gets plain pointers to them. They are
// destroyed on return, so the same sheet must not be run a second time.
int WWRunWizard(CWWizard* sheet, CWorldProp* record, int /*mode: the pages always start from the record*/) {
  Process& p = Realm();
  auto intro = std::make_unique<CRWIntro>();
  auto name = std::make_unique<CRWName>();
  auto iconTypes = std::make_unique<CRWFType>();
  auto shapes = std::make_unique<CRWExport>();
  auto render = std::make_unique<CRWRender>();
  auto lighting = std::make_unique<CRWLighting>();
  auto markers = std::make_unique<CRWMarker>();
  auto complete = std::make_unique<CRWComplete>();
  p.sheet = sheet;
  p.record = record;
  p.intro = intro.get();
  p.name = name.get();
  p.iconTypes = iconTypes.get();
  p.shapes = shapes.get();
  p.render = render.get();
  p.lighting = lighting.get();
  p.markers = markers.get();
  p.complete = complete.get();
  // Cleared for each run, as the new marker page has an empty list that must be filled again.
  p.markersListed = false;
  // The order of adding fixes the page indexes: the intro page is 0, the marker page 6 and the
  // closing page 7.
  for (platform::ui::PropertyPage* page :
       std::initializer_list<platform::ui::PropertyPage*>{intro.get(), name.get(), iconTypes.get(), shapes.get(),
                                                          render.get(), lighting.get(), markers.get(),
                                                          complete.get()})
    sheet->AddPage(page);
  // After a request that asked for a new world the pages show the record's defaults.
  WWWorldToPages(record);
  sheet->SetWizardMode();
  // Finish copies the values while Run is still active, so the page pointers must stay set until
  // it returns. Any result but Finish counts as cancelled.
  const bool finished = sheet->Run() == platform::ui::ID_WIZFINISH;
  // The pointers are cleared before the pages are destroyed, so that nothing reaches a dead page
  // through Realm(). The sheet and the record stay registered.
  p.intro = nullptr;
  p.name = nullptr;
  p.iconTypes = nullptr;
  p.shapes = nullptr;
  p.render = nullptr;
  p.lighting = nullptr;
  p.markers = nullptr;
  p.complete = nullptr;
  return finished ? 1 : 0;
}

// Fields that no page takes, such as the font, stay untouched in the record and so survive the
// round trip.
int WWWorldToPages(CWorldProp* record) {
  const Process& p = Realm();
  const CWorldProp& r = *record;
  if (CRWName* n = p.name) {
    n->name = r.name;
    n->savedAs = r.savedAs;
  }
  if (CRWFType* t = p.iconTypes) t->iconTypeFile = r.iconTypeFile;
  if (CRWExport* e = p.shapes) {
    e->failSafeTexture = r.failSafeTexture;
    e->userShape = r.userShape;
    e->sidekinShape = r.sidekinShape;
    e->userStatements = r.userStatements;
  }
  if (CRWRender* d = p.render) {
    d->backFaces = r.backFaces;
    d->animationDelay = r.animationDelay;
  }
  if (CRWLighting* l = p.lighting) {
    l->dynamic = r.sunDynamic;
    l->mobile = r.sunMobile;
    l->sunOn = r.sunGlobal;
    l->wireFrame = r.wireFrame;
    // The record keeps colours signed and the page unsigned; the cast keeps the 32 bits, and the
    // way back reverses it.
    l->sunColour = static_cast<uint32_t>(r.sunColor);
    l->upDown = r.sunUpDown;
    l->leftRight = r.sunLeftRight;
    l->sign = r.sunForwardsBackwards;
    l->ambientOn = r.ambientShown;
    l->ambientColour = static_cast<uint32_t>(r.ambientColor);
    l->fogOn = r.fogOn;
    l->fogColour = static_cast<uint32_t>(r.fogColor);
    l->fogStart = r.fogStart;
    l->fogAttenuation = r.fogAttenuation;
    l->fogEnd = r.fogClipDistance;
    l->background = static_cast<uint32_t>(r.background);
  }
  return 1;
}

// The mirror of WWWorldToPages: a field added to one must be added to the other, or an edit is
// lost or a page's initial value overwrites the record.
int WWPagesToWorld(CWorldProp* record) {
  const Process& p = Realm();
  CWorldProp& r = *record;
  if (const CRWName* n = p.name) {
    // CopyField fits a string of any length into the record's fixed array; a name of 263 bytes,
    // for instance, may come back as 259 so that no character is split.
    common::CopyField(r.savedAs, n->savedAs);
    common::CopyField(r.name, n->name);
  }
  if (const CRWFType* t = p.iconTypes) common::CopyField(r.iconTypeFile, t->iconTypeFile);
  if (const CRWExport* e = p.shapes) {
    common::CopyField(r.failSafeTexture, e->failSafeTexture);
    common::CopyField(r.userShape, e->userShape);
    common::CopyField(r.userStatements, e->userStatements);
    common::CopyField(r.sidekinShape, e->sidekinShape);
  }
  if (const CRWRender* d = p.render) {
    r.backFaces = d->backFaces;
    r.animationDelay = d->animationDelay;
  }
  if (const CRWLighting* l = p.lighting) {
    r.sunDynamic = l->dynamic;
    r.sunMobile = l->mobile;
    r.sunGlobal = l->sunOn;
    r.wireFrame = l->wireFrame;
    r.sunColor = static_cast<int32_t>(l->sunColour);
    r.sunUpDown = l->upDown;
    r.sunLeftRight = l->leftRight;
    r.sunForwardsBackwards = l->sign;
    r.ambientShown = l->ambientOn;
    r.ambientColor = static_cast<int32_t>(l->ambientColour);
    r.fogOn = l->fogOn;
    r.fogColor = static_cast<int32_t>(l->fogColour);
    r.fogStart = l->fogStart;
    r.fogAttenuation = l->fogAttenuation;
    r.fogClipDistance = l->fogEnd;
    r.background = static_cast<int32_t>(l->background);
  }
  return 1;
}

}  // namespace realmsmith
