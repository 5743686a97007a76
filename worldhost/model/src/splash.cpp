// The load progress on the host's splash: the world's name, a bar counting its items, the sky
// message while the sky texture loads.
#include <cstdio>
#include <string>

#include "corekit/splash.h"
#include "engine.h"
#include "report.h"
#include "worldhost/messages.h"
#include "worldhost/world.h"

namespace {

constexpr int kNamePrefixString = 11;
constexpr int kSplashDefaultString = 13;
constexpr int kSkyOnString = 14;
constexpr int kSkyOffString = 15;
// The bar's maximum when a count is asked for but no world is loaded.
constexpr int kCountWithoutWorld = 100;

}  // namespace

// Starts a new round of progress: text, display mode and bar first, then the item count. A null
// name counts as empty, and the result is 0 with or without a splash.
int RAPSeedSplash(const char* name, int withCount) {
  CRSplash* splash = WHState().splash;
  if (!name) name = "";
  if (splash) {
    // Only the exact value 1 sets a new maximum; with any other value the bar keeps the one it
    // had.
    if (withCount == 1) {
      int count = kCountWithoutWorld;
      if (CRWorld* world = WHState().world) world->WOCountItems(&count);
      splash->SPSetMax(count);
    }
    const std::string plain = WHLoadString(kSplashDefaultString);
    // The default title stands alone; any other name gets the prefix string in front.
    const std::string text = plain == name ? plain : WHLoadString(kNamePrefixString) + name;
    splash->SPSetText(text.c_str());
    splash->SPSetDisplayMode(1);
    splash->SPSetProgress(0);
  }
  // Reset even without a splash, so the count that RAPIncrementSplash keeps in the shared state
  // starts afresh.
  WHState().splashItems = 0;
  return 0;
}

// Returns 1 when the splash painted and 2 when it did not or there is none; without a splash the
// count stays still.
int RAPIncrementSplash() {
  CRSplash* splash = WHState().splash;
  int& items = WHState().splashItems;
  if (!splash) return 2;
  splash->SPIncrementProgress();
  char comment[32];
  std::snprintf(comment, sizeof comment, "[%d items]", items);
  splash->SPSetComment(comment);
  const int painted = splash->SPPaint();
  ++items;
  return painted ? 1 : 2;
}

int RAPSplashSkyMessage(int flag) {
  CRSplash* splash = WHState().splash;
  if (!splash) return 2;
  int painted = 0;
  if (flag) {
    splash->SPSetDisplayMode(2);
    splash->SPSetExtra(WHLoadString(kSkyOnString).c_str());
    painted = splash->SPPaint();
  } else {
    // The closing text is painted before the mode goes back to 1, so this last paint still happens
    // in the mode the sky message set.
    splash->SPSetExtra(WHLoadString(kSkyOffString).c_str());
    painted = splash->SPPaint();
    splash->SPSetDisplayMode(1);
  }
  return painted ? 1 : 2;
}
