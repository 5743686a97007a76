#include "bridgefixture.h"

#include <dlfcn.h>

#include <cstring>
#include <fstream>

#include "corekit/registry.h"
#include "engine.h"
#include "envkit/driverlist.h"
#include "platform/sys/clock.h"
#include "recordkit/itemprop.h"
#include "support/enginehome.h"
#include "worldhost/item.h"

namespace savertest {
namespace {

int FixedSize(void*, RHView, int* width, int* height) {
  *width = kWidth;
  *height = kHeight;
  return 1;
}

// The media files the engine's figures need, from the build's media folder.
void InstallMedia() {
  static const bool done = [] {
    std::error_code ignored;
    for (const char* file : {"default.bmp", "user01.rsf", "mate01.rsf"})
      std::filesystem::copy_file(std::filesystem::path(TALVO_BINARY_DIR) / "media" / file,
                                 whtest::MediaFolder() / file, std::filesystem::copy_options::overwrite_existing,
                                 ignored);
    return true;
  }();
  (void)done;
}

}  // namespace

const RSSOperationTable& BridgeTest::Ops() {
  static const RSSOperationTable* table = [] {
    const std::string path = std::string(TALVO_BINARY_DIR) + "/bin/" RSS_BRIDGE_FILE;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    auto get = module ? reinterpret_cast<RSSGetOperationTableProc>(dlsym(module, RSS_TABLE_FUNCTION)) : nullptr;
    return get ? get() : nullptr;
  }();
  if (!table) throw std::runtime_error("no bridge");
  return *table;
}

BridgeTest::BridgeTest() {
  RURegDeleteKey("HKEY_CURRENT_USER\\" RU_REG_USER_KEY);
  InstallMedia();
  RSSetStockRGXEntries();
  host.SetScreenMode(kWidth, kHeight, 32);
  host.Install();
  table = RHGetHostTable();
  table.clientSize = FixedSize;  // the saver's window is asked for with no view of its own yet
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder = whtest::FreshFolder(std::string("bridge-") + info->name());
}

BridgeTest::~BridgeTest() {
  if (started) Ops().RSSTerminate();
  platform::sys::SetCurrentTimeSource({});
  RURegDeleteKey("HKEY_CURRENT_USER\\" RU_REG_USER_KEY);
}

std::string BridgeTest::World(const std::string& name, const std::function<void(whtest::WorldWriter&)>& fill) {
  const auto path = folder / (name + ".rwq");
  whtest::WorldWriter writer(path);
  writer.Room("Hall", 12.0f);
  if (fill) fill(writer);
  writer.Close();
  return path.string();
}

void BridgeTest::Settings(const std::string& world, const std::function<void(SSSetup&)>& change,
                          const std::string& rawLines) {
  SSSetup setup{};
  SSClearSetup(&setup);
  SSSetDefaultSetup(&setup);
  std::snprintf(setup.world, sizeof setup.world, "%s", world.c_str());
  std::strcpy(setup.renderDriver, "OpenGL");
  std::strcpy(setup.journeyType, "NONE");
  if (change) change(setup);
  char name[sizeof kSaverName];
  std::strcpy(name, kSaverName);
  const std::string file = (std::filesystem::path(world).parent_path() / "saver.rss").string();
  ASSERT_EQ(SSSaveSetup(name, file.c_str(), &setup), 1);
  if (!rawLines.empty()) std::ofstream(file, std::ios::app | std::ios::binary) << rawLines;
}

int BridgeTest::Start(int mode) {
  char name[sizeof kSaverName];
  std::strcpy(name, kSaverName);
  started = true;
  return Ops().RSSInitialise(&table, mode, name);
}

int BridgeTest::Steps(int count) {
  int good = 0;
  for (int i = 0; i < count; ++i) good += Ops().RSSRunWorld() == 1 ? 1 : 0;
  return good;
}

Pose UserPose() {
  const CRItem* user = WHState().user;
  if (!user) return {};
  const auto& p = user->pose;
  return {p.position.x, p.position.y, p.position.z, p.front.x, p.front.y, p.front.z};
}

}  // namespace savertest
