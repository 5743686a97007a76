/*
 * Pins down the default values, copy rules and comparison rules of the small records that describe
 * surfaces, lights, fog, panels and arrangements. Each record is first put into its initial state
 * by its own initialise method; the tests then change single fields and read them back through
 * getters that write to the caller's variables. Much of the weight lies on which fields count:
 * comparisons skip values whose feature is switched off, and some copies deliberately leave fields
 * of the target alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "corekit/comptext.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"

namespace {

CRCompText Fresh() {
  CRCompText t;
  t.CTInitialise();
  return t;
}

}  // namespace

TEST(CompText, FreshRecordHasItsDefaults) {
  CRCompText t = Fresh();
  int i = 0, across = 0, down = 0;
  float f = 0;
  uint32_t c = 0;
  // Starts as a non-empty text, so the check for an empty source fails if the getter writes
  // nothing.
  char text[600] = "x";
  t.CTGetSource(text);
  EXPECT_STREQ(text, "");
  t.CTGetStreamChannelID(&i);
  EXPECT_EQ(i, -1);
  t.CTGetSampledAnimType(&i);
  EXPECT_EQ(i, -1);
  t.CTGetSampledAnimDistance(&f);
  EXPECT_EQ(f, 1.0f);
  t.CTGetSampledAnimWidth(&f);
  EXPECT_EQ(f, 1.0f);
  t.CTGetSampledAnimHeight(&f);
  EXPECT_EQ(f, 1.0f);
  t.CTGetTransparencyColor(&c);
  EXPECT_EQ(c, 0xD0D0D0u);
  t.CTGetTiling(&across, &down);
  EXPECT_EQ(across, 1);
  EXPECT_EQ(down, 1);
  EXPECT_EQ(t.CTIsAnimated(), 0);
}

TEST(CompText, TextsAreCutToTheirFields) {
  CRCompText t = Fresh();
  char big[700];
  // Makes a text of 699 characters, longer than each of the three fields tried. The output buffer
  // is equally large, so even an uncut text would fit and show up as a wrong length instead of
  // overrunning the buffer.
  std::memset(big, 'a', sizeof big - 1);
  big[sizeof big - 1] = '\0';
  char out[700];
  t.CTSetIconIndex(big);
  t.CTGetIconIndex(out);
  // The limits count characters without the terminator: 16 for the icon index, 512 for the display
  // text and 260 for the source.
  EXPECT_EQ(std::strlen(out), 16u);
  t.CTSetDisplayText(big);
  t.CTGetDisplayText(out);
  EXPECT_EQ(std::strlen(out), 512u);
  t.CTSetSource(big);
  t.CTGetSource(out);
  EXPECT_EQ(std::strlen(out), 260u);
}

TEST(CompText, Comparisons) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; a change that needs
    // outside values would not fit this table.
    void (*change)(CRCompText&);
    int sameSource, sameImage, sameProperties, samePlugin;
  };
  // The four results differ in what they look at. Source and texture names are judged apart, and
  // the source ignores case and the kind of slash. The image also depends on icon index and
  // display text, compared as text, so 01 is not 1. A difference in properties, such as the
  // channel, makes source and image differ too, while the plug-in comparison goes by the texture
  // and ignores the channel. Tiling and transparency colour have no effect here because the
  // features that use them are off.
  const Case cases[] = {
      {"identical", [](CRCompText&) {}, 1, 1, 1, 1},
      {"source differs", [](CRCompText& t) { t.CTSetSource("other.bmp"); }, 0, 1, 1, 1},
      {"texture differs", [](CRCompText& t) { t.CTSetTexture("other.bmp"); }, 1, 0, 1, 0},
      {"source in other case and slashes",
       [](CRCompText& t) { t.CTSetSource("c:/pics/wall.bmp"); }, 1, 1, 1, 1},
      {"icon index 01", [](CRCompText& t) { t.CTSetIconIndex("01"); }, 1, 0, 1, 1},
      {"display text", [](CRCompText& t) { t.CTSetDisplayText("x"); }, 1, 0, 1, 1},
      {"tiling alone", [](CRCompText& t) { t.CTSetTiling(3, 2); }, 1, 1, 1, 1},
      {"channel", [](CRCompText& t) { t.CTSetStreamChannelID(2); }, 0, 0, 0, 1},
      {"sampled flag", [](CRCompText& t) { t.CTSetIsSampledAnimation(1); }, 0, 0, 0, 1},
      {"colour without transparency",
       [](CRCompText& t) { t.CTSetTransparencyColor(1); }, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    CRCompText a = Fresh(), b = Fresh();
    for (CRCompText* t : {&a, &b}) {
      t->CTSetSource("C:\\Pics\\Wall.BMP");
      t->CTSetTexture("C:\\Pics\\Wall.BMP");
      t->CTSetIconIndex("1");
    }
    // Applied after the common values are set, so that the change wins and is the only difference
    // between a and b.
    c.change(b);
    EXPECT_EQ(a.CTIsTheSameSourceAs(&b), c.sameSource) << c.what;
    EXPECT_EQ(a.CTIsTheSameImageAs(&b), c.sameImage) << c.what;
    EXPECT_EQ(a.CTIsTheSamePropertiesAs(&b), c.sameProperties) << c.what;
    EXPECT_EQ(a.CTIsTheSamePluginAs(&b), c.samePlugin) << c.what;
  }
}

TEST(CompText, TilingAndSampledValuesCountOnlyWhereTheyApply) {
  CRCompText a = Fresh(), b = Fresh();
  a.CTSetIsSkyFace(1);
  b.CTSetIsSkyFace(1);
  b.CTSetTiling(2, 1);
  EXPECT_EQ(a.CTIsTheSamePropertiesAs(&b), 0);  // sky faces compare tiling

  CRCompText s = Fresh(), u = Fresh();
  s.CTSetIsSampledAnimation(1);
  u.CTSetIsSampledAnimation(1);
  EXPECT_EQ(s.CTIsTheSamePropertiesAs(&u), 1);
  // The direction is compared here because both records are sampled animations.
  u.CTSetSampledAnimDirection(0.5f);
  EXPECT_EQ(s.CTIsTheSamePropertiesAs(&u), 0);
  EXPECT_EQ(u.CTCopyFrom(nullptr), 0);  // nothing to copy: refused, not a crash
  EXPECT_EQ(u.CTCopyFrom(&s), 1);
  // The copy just before made both records equal again, so tiling is now the only difference. It
  // counts for sampled animations just as it does for sky faces.
  u.CTSetTiling(1, 4);
  EXPECT_EQ(s.CTIsTheSamePropertiesAs(&u), 0);

  CRCompText t = Fresh(), v = Fresh();
  t.CTSetIsTransparency(1);
  v.CTSetIsTransparency(1);
  // With transparency on in both records the colour matters; the table above has the same change
  // with the flag off, where it makes no difference.
  v.CTSetTransparencyColor(0x00FF00);
  EXPECT_EQ(t.CTIsTheSamePropertiesAs(&v), 0);
}

TEST(CompText, KindsOfAnimation) {
  CRCompText t = Fresh();
  t.CTSetSource("film_rsi.dll");
  EXPECT_EQ(t.CTIsStreamAnimation(), 0);  // the flag is not set
  t.CTSetIsStreamInterface(1);
  EXPECT_EQ(t.CTIsStreamAnimation(), 1);
  EXPECT_EQ(t.CTIsAnimated(), 1);
  // The flag set earlier stays on, so this shows that a stream needs both the flag and a file name
  // ending in _rsi.dll.
  t.CTSetSource("film.dll");
  EXPECT_EQ(t.CTIsStreamAnimation(), 0);
  EXPECT_EQ(t.CTIsAnimated(), 0);
  t.CTSetSource("Moving.ANB");
  EXPECT_EQ(t.CTIsANBFileType(), 1);
  EXPECT_EQ(t.CTIsAnimated(), 1);
  CRCompText s = Fresh();
  // The flag alone makes it animated, even with the source still empty.
  s.CTSetIsSampledAnimation(1);
  EXPECT_EQ(s.CTIsAnimated(), 1);
}

TEST(LightAndFog, FreshValues) {
  CRLight l;
  l.LHInitialise();
  uint32_t c = 0;
  // Starting at -1, which is none of the expected values, lets a getter that fails to write be
  // noticed.
  float f = -1;
  int i = -1;
  EXPECT_EQ(l.LHIsDynamicLight(), 0);
  EXPECT_EQ(l.LHIsLightItemVisible(), 1);
  l.LHGetLightColor(&c);
  EXPECT_EQ(c, 0xFFFFFFu);
  l.LHGetLightAttenuation(&f);
  // Compared with a tolerance because 0.1 has no exact binary form; values such as 1.0 and 30.0 do
  // and are compared exactly.
  EXPECT_FLOAT_EQ(f, 0.1f);
  l.LHGetLuminosity(&f);
  EXPECT_EQ(f, 1.0f);
  l.LHGetSourceShape(&i);
  EXPECT_EQ(i, 0);
  l.LHGetForwardsBackwardsAngle(&f);
  EXPECT_EQ(f, 0.0f);

  CRFog g;
  EXPECT_EQ(g.FGInitialise(), 1);
  EXPECT_EQ(g.FGIsFogEnabled(), 0);
  g.FGGetFogColor(&c);
  EXPECT_EQ(c, 0x000000FFu);
  g.FGGetFogStartDistance(&f);
  EXPECT_EQ(f, 30.0f);
  g.FGGetFogAttenuation(&f);
  EXPECT_FLOAT_EQ(f, 0.4f);
  g.FGGetClipDistanceWithFog(&f);
  EXPECT_EQ(f, 40.0f);
  g.FGGetBackgroundColor(&c);
  EXPECT_EQ(c, 0x00FF0000u);
}

TEST(LightAndFog, CopyingALightKeepsWhetherItsItemIsDrawn) {
  CRLight from, to;
  from.LHInitialise();
  to.LHInitialise();
  // Differs from the target's default of 1, so the check after the copy can tell a kept value from
  // a copied one.
  from.LHSetLightItemVisible(0);
  from.LHSetDynamicLight(1);
  from.LHSetLightColor(0x123456);
  from.LHSetUpDownAngle(0.75f);
  to.LHCopyFrom(&from);
  EXPECT_EQ(to.LHIsLightItemVisible(), 1);
  EXPECT_EQ(to.LHIsDynamicLight(), 1);
  uint32_t c = 0;
  float a = 0;
  to.LHGetLightColor(&c);
  to.LHGetUpDownAngle(&a);
  EXPECT_EQ(c, 0x123456u);
  EXPECT_EQ(a, 0.75f);

  CRFog f1, f2;
  f1.FGInitialise();
  f2.FGInitialise();
  f1.FGSetFogEnabled(1);
  f1.FGSetBackgroundColor(7);
  // Unlike the light's visibility, the fog's enabled flag is carried over by the copy.
  f2.FGCopyFrom(&f1);
  EXPECT_EQ(f2.FGIsFogEnabled(), 1);
  f2.FGGetBackgroundColor(&c);
  EXPECT_EQ(c, 7u);
}

TEST(Panels, CopyTakesTheShapeOnly) {
  CRCompPanel from, to;
  from.CPInitialise();
  to.CPInitialise();
  // Enabled and the multiplier are set away from their defaults only to show that they stay
  // behind: the target keeps 0 and 1, while the missing face and the profile arrive.
  from.CPSetEnabled(1);
  from.CPSetTriangleMultiplier(4);
  from.CPSetMissingFace(3);
  from.CPSetPanelProfile(0.25f, 0.5f, -0.1f);
  to.CPCopyFrom(&from);
  int i = 0;
  float x = 0, y = 0, z = 0;
  EXPECT_EQ(to.CPIsEnabled(), 0);
  to.CPGetTriangleMultiplier(&i);
  EXPECT_EQ(i, 1);
  to.CPGetMissingFace(&i);
  EXPECT_EQ(i, 3);
  to.CPGetPanelProfile(&x, &y, &z);
  EXPECT_EQ(x, 0.25f);
  EXPECT_EQ(y, 0.5f);
  EXPECT_EQ(z, -0.1f);
}

TEST(Arrange, ItemTypeAndFirstPosition) {
  CRArrange a;
  a.CAInitialise();
  // The 42 is a marker. The first call must overwrite it with 0; after the type is set to -1 the
  // getter returns 0 and must leave the marker untouched, so callers have to check the result
  // before using the type.
  int type = 42;
  EXPECT_EQ(a.CAGetItemType(&type), 1);
  EXPECT_EQ(type, 0);
  a.CASetItemType(-1);
  type = 42;
  EXPECT_EQ(a.CAGetItemType(&type), 0);
  EXPECT_EQ(type, 42);

  float x = 0, y = 0, z = 0;
  a.CAGetFirstPosition(&x, &y, &z);
  EXPECT_FLOAT_EQ(y, -0.8f);
  EXPECT_FLOAT_EQ(z, -0.4f);
  a.CASetFirstPosition(1, 2, 3);
  a.CAGetFirstPosition(&x, &y, &z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);

  int code = 0;
  float amount = 0;
  // Each translation has its own default code, 12, 5 and 2, so a getter that reads a neighbour's
  // field is caught.
  a.CAGetDeltaTranslation(&code, &amount);
  EXPECT_EQ(code, 12);
  a.CAGetDRowTranslation(&code, &amount);
  EXPECT_EQ(code, 5);
  a.CAGetDColTranslation(&code, &amount);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(amount, 1.0f);
  // Code and amount are stored as a pair, and both must come back from the matching getter.
  a.CASetDRowOrientation(3, 0.5f);
  a.CAGetDRowOrientation(&code, &amount);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(amount, 0.5f);
}
