// What the world wizard's tests share: a fake engine that posts "REALMSMITH" requests, world
// records with a distinct value in every field, and walking the sheet.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "corekit/markers.h"
#include "fakemaster.h"
#include "platform/ui/harness.h"
#include "realmsmith.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
#include "wizard.h"

namespace realmsmith {

struct WorldRecord {
  WorldRecord() { record.WPInitialise(); }
  CWorldProp record;
};

// Every field of the record away from its default, each exchanged field with a value of its own;
// the read-only texts as long as the record holds.
inline void FillDistinct(CWorldProp& r) {
  std::snprintf(r.name, sizeof r.name, "Harbour world");
  std::string saved = "/home/u/worlds/";
  saved += std::string(258 - saved.size() - 4, 's') + ".rwq";
  std::snprintf(r.savedAs, sizeof r.savedAs, "%s", saved.c_str());
  std::snprintf(r.iconTypeFile, sizeof r.iconTypeFile, "/home/u/themes/sea.rft");
  std::snprintf(r.font, sizeof r.font, "/fonts/tips.ttf");
  std::snprintf(r.failSafeTexture, sizeof r.failSafeTexture, "/m/%s.bmp", std::string(253, 'd').c_str());
  std::snprintf(r.failSafeIcon, sizeof r.failSafeIcon, "7");
  std::snprintf(r.userShape, sizeof r.userShape, "/m/walker.rsf");
  std::snprintf(r.userStatements, sizeof r.userStatements, "/m/orders.rvc");
  std::snprintf(r.sidekinShape, sizeof r.sidekinShape, "/m/%s.rsf", std::string(255, 'k').c_str());
  std::snprintf(r.release, sizeof r.release, "1");
  std::snprintf(r.build, sizeof r.build, "480");
  std::snprintf(r.further, sizeof r.further, "2");
  r.mapView = 1;
  r.itemCount = 42;
  r.sno = 5;
  r.animationDelay = 1234;
  r.backFaces = 0;
  r.sunDynamic = 1;
  r.sunMobile = 7;
  r.sunGlobal = 3;
  r.wireFrame = 1;
  r.sunColor = 0x00112233;
  r.sunAttenuation = 0.25f;
  r.ambientColor = 0x00445566;
  r.ambientShown = 4;
  r.sunUpDown = 0.3f;
  r.sunLeftRight = -0.7f;
  r.sunForwardsBackwards = 0.5f;
  r.fogOn = 0;
  r.wdm = 2;
  r.menuBase = 0;
  r.fogColor = 0x00778899;
  r.fogStart = 12.5f;
  r.fogAttenuation = 0.625f;
  r.fogClipDistance = 250.75f;
  r.background = 0x00AABBCC;
}

// Markers numbered 1, 2, ... with these names ("" for an unnamed one).
inline void AddMarkers(CWorldProp& r, std::initializer_list<const char*> names) {
  int number = 0;
  for (const char* name : names) {
    tagMarkerItem m;
    r.markers->MLInitMarker(&m);
    std::snprintf(m.name, sizeof m.name, "%s", name);
    m.indexNumber = ++number;
    m.room = 10 + number;
    r.markers->MLAddMarker(&m);
  }
}

// The marker names in list order, "" for unnamed ones, and their numbers.
inline std::vector<std::pair<std::string, int>> MarkerNames(CWorldProp& r) {
  std::vector<std::pair<std::string, int>> names;
  tagMarkerItem* m = nullptr;
  for (int more = r.markers->MLSelectFirstMarker(&m); more; more = r.markers->MLSelectNextMarker(&m))
    names.emplace_back(m->name, m->indexNumber);
  return names;
}

class RealmsmithTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::OffscreenApplication();
    testsupport::UseSettingsIn(folder);
    ASSERT_TRUE(master.Ready());
    request = folder / "Rt0004.tmp";
  }

  void TearDown() override {
    EXPECT_EQ(runs.Left(), 0u) << "a scripted dialog never opened";
    EXPECT_TRUE(runs.Unscripted().empty());
    EXPECT_TRUE(runs.LeftOpen().empty());
  }

  void Post(CWorldProp& world) {
    std::remove(request.c_str());
    ASSERT_TRUE(FFSaveWorldProp(request.c_str(), &world));
    ASSERT_TRUE(master.Post(request, "REALMSMITH"));
  }

  void Load(CWorldProp& back) {
    back.WPInitialise();
    EXPECT_TRUE(FFLoadWorldProp(request.c_str(), &back));
  }

  // The record as a world block: two records are equal when these are.
  std::string Serialised(CWorldProp& world) {
    const std::string path = folder / "serialised";
    std::remove(path.c_str());
    EXPECT_TRUE(FFSaveWorldProp(path.c_str(), &world));
    return testsupport::ReadAll(path);
  }

  // Walks from the first page to the last, letting each page do something on its way.
  static platform::ui::ScriptedRuns::Script WalkAndFinish(
      std::function<void(platform::ui::Driver&, int page)> onPage = {}) {
    return [onPage](platform::ui::Driver& d) {
      for (int page = 0; page < 8; ++page) {
        if (onPage) onPage(d, page);
        EXPECT_EQ(d.AsSheet()->ActiveIndex(), page);
        d.Click(page < 7 ? platform::ui::ID_WIZNEXT : platform::ui::ID_WIZFINISH);
      }
    };
  }

  testsupport::TempFolder folder;
  testsupport::FakeMaster master;
  platform::ui::TestSeams seams;
  platform::ui::ScriptedRuns runs;
  std::string request;
};

}  // namespace realmsmith
