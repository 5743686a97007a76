#include "platform/sys/modules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "scratchfolder.h"
#include "throwawayuser.h"

namespace ps = platform::sys;

TEST(Modules, LoadOnlyFromTheGivenFolderByLastElement) {
  const std::string bin = ps::BinFolder();
  EXPECT_TRUE(std::filesystem::exists(bin + "/libplatform_sys.so")) << bin;
  // Whatever folder the name carries, the module comes from the folder given.
  for (const char* name : {"libplatform_sys.so", "C:\\talvo\\bin\\LIBPLATFORM_SYS.SO",
                           "/elsewhere/libplatform_sys.so"}) {
    SCOPED_TRACE(name);
    void* m = ps::LoadModuleFrom(bin, name, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(ps::ModuleSymbol(m, "_ZN8platform3sys9BinFolderB5cxx11Ev"), nullptr);
    EXPECT_EQ(ps::ModulePath(m), bin + "/libplatform_sys.so");
    EXPECT_EQ(ps::FreeModule(m), 1);
  }
  std::string why;
  for (const char* name : {"", "..", "a/", "missing.dll"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ps::LoadModuleFrom(bin, name, &why), nullptr);
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(ps::FreeModule(nullptr), 0);
  EXPECT_EQ(ps::ModulePath(nullptr), "");
}

// A folder a team may add names to (2775, its group another user's): a member could put a module
// of theirs at a plug-in's name there. Nothing is loaded from it, and why says which folder and who
// may add names there; once it is closed again the module loads.
TEST(Modules, NothingLoadsFromAFolderOthersMayAddNamesTo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs another user of the system, which only root can make";
  const systest::ScratchFolder scratch("talvo_modulesopen");
  const systest::ThrowawayUser member((scratch.path() / "member").string());
  ASSERT_TRUE(member.Made()) << "useradd could not make the test's user";
  const std::filesystem::path plugins = scratch.path() / "plugins";
  ASSERT_EQ(mkdir(plugins.c_str(), 0755), 0);
  // The module already loaded, under a plug-in's name: loading it twice loads no second copy.
  std::filesystem::create_symlink(ps::BinFolder() + "/libplatform_sys.so", plugins / "film_rsi.dll");
  ASSERT_EQ(chown(plugins.c_str(), 0, member.Gid()), 0);
  ASSERT_EQ(chmod(plugins.c_str(), 02775), 0);
  std::string why;
  void* module = ps::LoadModuleFrom(plugins.string(), "film_rsi.dll", &why);
  EXPECT_EQ(module, nullptr);
  if (module) ps::FreeModule(module);
  EXPECT_EQ(why.rfind((plugins / "film_rsi.dll").string() + " is not loaded: other users may add names to the folder " +
                          plugins.string() + ": the members of the group " + member.Name() + " (by its mode).\n\n",
                      0),
            0u)
      << why;
  ASSERT_EQ(chmod(plugins.c_str(), 0755), 0);
  module = ps::LoadModuleFrom(plugins.string(), "film_rsi.dll", &why);
  EXPECT_NE(module, nullptr) << why;
  if (module) ps::FreeModule(module);
}
